// The profiles page and its editors, offscreen: what they show, that every
// edit is stored at once, and that the widgets stay in place (selection,
// open rule, focus) while the stored set changes.

#include "Features/Profiles/ConditionRow.h"
#include "Features/Profiles/ProfileEditor.h"
#include "Features/Profiles/ProfilesSettingsView.h"
#include "Features/Profiles/RuleEditor.h"
#include "Features/Settings/SettingsStepper.h"
#include "Services/Island/FeatureRegistry.h"
#include "tests/Services/Profiles/ProfilesTestBench.h"
#include "Features/Settings/SettingsPages.h"
#include "UI/Components/ContextMenu.h"
#include "UI/Components/MenuButton.h"
#include "tests/UI/Gallery/SettingsGallery.h"
#include "tests/UI/MenuSupport.h"
#include "tests/UI/RenderSupport.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using ProfilesTesting::ProfilesBench;
using C = ProfileCondition;
using Strings = std::vector<std::string>;

class SectionModule final : public BasicFeatureModule {
public:
    SectionModule(std::string id, std::string title, std::string symbol)
        : BasicFeatureModule({std::move(id), std::move(title), std::move(symbol)}) {}
};

template <typename T>
T* child(QWidget* parent, const char* name) {
    return parent->findChild<T*>(QString::fromLatin1(name));
}

// The widgets of one of the profile view classes below `root`.
template <typename T>
std::vector<T*> viewsOf(QObject* root) {
    std::vector<T*> found;
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (auto* view = dynamic_cast<T*>(widget)) found.push_back(view);
    return found;
}

// The texts shown below `root` that hold `number` as a whole word.
int textsShowing(QWidget* root, int64_t number) {
    const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(number));
    int count = 0;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible()) continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
        if (auto* field = qobject_cast<QAbstractSpinBox*>(widget)) text = field->text();
        if (text.contains(word)) ++count;
    }
    return count;
}

QStringList comboTexts(QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    return texts;
}

class ProfilesPageTest : public ProfilesBench {
protected:
    ProfilesPageTest()
        : registry({std::make_shared<SectionModule>("home", "Home", "house.fill"),
                    std::make_shared<SectionModule>("music", "Music", "music.note"),
                    std::make_shared<SectionModule>("calendar", "Calendar", "calendar"),
                    std::make_shared<SectionModule>("timer", "Timer", "timer")}) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        start();
    }
    ~ProfilesPageTest() override { page.reset(); }

    void makePage() {
        page = std::make_unique<ProfilesSettingsView>(
            ProfilesSettingsView::Backends{*settings, *service, registry, queue,
                                           [this]() -> std::optional<std::string> { return picked; }, workspace});
        page->resize(640, 900);
        page->show();
        settle();
    }
    void settle() {
        queue.runDue();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QWidget* ruleRow(const std::string& id) { return child<QWidget>(page.get(), ("rule." + id).c_str()); }
    Strings ruleOrder() {
        Strings ids;
        for (const ProfileRule& rule : service->rules().value())
            if (QWidget* row = ruleRow(rule.id); row && row->isVisible()) ids.push_back(rule.id);
        return ids;
    }
    RuleEditor* openEditor() {
        RuleEditor* found = nullptr;
        for (RuleEditor* editor : viewsOf<RuleEditor>(page.get()))
            if (editor->isVisible()) found = editor;
        return found;
    }

    FeatureRegistry registry;
    std::unique_ptr<ProfilesSettingsView> page;
    std::optional<std::string> picked;
};

TEST_F(ProfilesPageTest, AFreshStart) {
    makePage();
    auto* picker = child<QComboBox>(page.get(), "profilePicker");
    EXPECT_EQ(comboTexts(picker), (QStringList{"Default", "Meeting", "Coding", "Media"}));
    EXPECT_EQ(picker->currentText(), "Meeting");
    EXPECT_FALSE(child<QPushButton>(page.get(), "deleteProfile")->isVisible());
    EXPECT_EQ(ruleOrder(), (Strings{"builtin.meeting", "builtin.media", "builtin.coding"}));
    EXPECT_EQ(viewsOf<RuleEditor>(page.get()).size(), 0);
    EXPECT_EQ(child<QLabel>(page.get(), "holdLabel")->text(), "Wait 3 s before switching (avoids flicker)");
    EXPECT_EQ(child<QLabel>(page.get(), "explanation")->text(), "Default (no rule matches)");
    EXPECT_EQ(child<QLineEdit>(page.get(), "profileName")->text(), "Meeting");
    EXPECT_EQ(child<QLabel>(ruleRow("builtin.media"), "ruleTarget")->text(), "→ Media");
    // The profile editor names this desktop's parts: Korvid's symbols, the island.
    QStringList labels;
    for (QLabel* label : viewsOf<ProfileEditor>(page.get()).front()->findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains("Symbol (name in Korvid's symbol set)")) << labels.join('|').toStdString();
    EXPECT_TRUE(labels.contains("Hide in the island")) << labels.join('|').toStdString();
}

TEST_F(ProfilesPageTest, SwitchingSettings) {
    makePage();
    auto* enabled = child<QCheckBox>(page.get(), "enabled");
    auto* paused = child<QCheckBox>(page.get(), "paused");
    auto* hold = child<SettingsStepper>(page.get(), "hold");
    auto* holdLabel = child<QLabel>(page.get(), "holdLabel");
    paused->click();
    enabled->click();
    settle();
    EXPECT_FALSE(settings->profilesEnabled.value());
    EXPECT_FALSE(paused->isEnabled());
    EXPECT_TRUE(paused->isChecked()) << "dimmed, its value kept";
    EXPECT_TRUE(hold->isEnabled());

    // The label carries the number, once; the stepper stops at 15 and at 0.
    EXPECT_EQ(textsShowing(hold->parentWidget(), 3), 1);
    for (int i = 0; i < 20; ++i) hold->upButton()->click();
    settle();
    EXPECT_EQ(settings->profileHoldSeconds.value(), 15);
    EXPECT_FALSE(hold->upButton()->isEnabled());
    EXPECT_EQ(holdLabel->text(), "Wait 15 s before switching (avoids flicker)");
    for (int i = 0; i < 20; ++i) hold->downButton()->click();
    settle();
    EXPECT_EQ(settings->profileHoldSeconds.value(), 0);
    EXPECT_FALSE(hold->downButton()->isEnabled());
    settings->profileHoldSeconds.set(2.9);
    settle();
    EXPECT_EQ(hold->value(), 2) << "truncated";
    EXPECT_EQ(holdLabel->text(), "Wait 2 s before switching (avoids flicker)");
}

TEST_F(ProfilesPageTest, NewAndDeletedProfiles) {
    makePage();
    child<QPushButton>(page.get(), "newProfile")->click();
    settle();
    const std::string created = page->selectedProfile();
    EXPECT_TRUE(created.starts_with("custom."));
    EXPECT_EQ(child<QComboBox>(page.get(), "profilePicker")->currentText(), "New Profile");
    EXPECT_EQ(child<QLineEdit>(page.get(), "profileName")->text(), "New Profile");
    auto* remove = child<QPushButton>(page.get(), "deleteProfile");
    ASSERT_TRUE(remove->isVisible());
    remove->click();
    settle();
    EXPECT_EQ(page->selectedProfile(), "default");
    EXPECT_EQ(service->profiles().value().size(), 4u);
    EXPECT_TRUE(child<QLabel>(page.get(), "defaultNote")->isVisible());

    // A reset drops the selected custom profile: no editor, "Delete Profile" still offered.
    child<QPushButton>(page.get(), "newProfile")->click();
    settle();
    child<QPushButton>(page.get(), "reset")->click();
    settle();
    EXPECT_EQ(child<QComboBox>(page.get(), "profilePicker")->currentIndex(), -1);
    EXPECT_EQ(viewsOf<ProfileEditor>(page.get()).size(), 0);
    ASSERT_TRUE(remove->isVisible());
    remove->click();
    settle();
    EXPECT_EQ(page->selectedProfile(), "default");
    EXPECT_EQ(viewsOf<ProfileEditor>(page.get()).size(), 1);
}

TEST_F(ProfilesPageTest, RulesOpenOneAtATimeAndFollowTheDecision) {
    makePage();
    child<QPushButton>(page.get(), "newRule")->click();
    settle();
    const std::string created = service->rules().value().back().id;
    EXPECT_EQ(page->expandedRule(), created);
    ASSERT_TRUE(openEditor());
    EXPECT_EQ(openEditor()->rule().id, created);
    child<QToolButton>(ruleRow("builtin.coding"), "disclosure")->click();
    settle();
    EXPECT_EQ(openEditor()->rule().id, "builtin.coding");
    EXPECT_EQ(viewsOf<RuleEditor>(page.get()).size(), 1);

    EXPECT_FALSE(child<QLabel>(ruleRow("builtin.media"), "ruleActive")->isVisible());
    front("VLC");
    queue.advance(3.1);
    settle();
    EXPECT_TRUE(child<QLabel>(ruleRow("builtin.media"), "ruleActive")->isVisible());
    front("Code");
    queue.advance(3.1);
    settle();
    EXPECT_FALSE(child<QLabel>(ruleRow("builtin.media"), "ruleActive")->isVisible());
    EXPECT_TRUE(child<QLabel>(ruleRow("builtin.coding"), "ruleActive")->isVisible());

    // The header's toggle stores the rule disabled at once.
    child<QCheckBox>(ruleRow("builtin.coding"), "ruleEnabled")->click();
    EXPECT_FALSE(ProfileSet::decode(readFile(file())).rules[2].enabled);
    settle();
    EXPECT_EQ(service->decision().value().ruleID, "builtin.coding") << "held until the hold passes";
}

TEST_F(ProfilesPageTest, TypingKeepsTheFieldAndItsFocus) {
    makePage();
    auto* name = child<QLineEdit>(page.get(), "profileName");
    name->setFocus();
    name->setText("Meetings");
    Q_EMIT name->textEdited("Meetings");
    settle();
    EXPECT_EQ(service->profiles().value()[1].name, "Meetings");
    EXPECT_EQ(child<QLineEdit>(page.get(), "profileName"), name) << "the same field";
    EXPECT_EQ(child<QComboBox>(page.get(), "profilePicker")->currentText(), "Meetings");
    EXPECT_EQ(QApplication::focusWidget(), name);
}

TEST_F(ProfilesPageTest, ProfileSections) {
    makePage();
    page->selectProfile("coding");
    settle();
    auto* editor = viewsOf<ProfileEditor>(page.get()).front();
    auto* normal = child<QCheckBox>(editor, "normalSections");
    EXPECT_FALSE(normal->isChecked());
    normal->click();
    settle();
    EXPECT_FALSE(service->profiles().value()[2].sections);
    normal->click();
    settle();
    EXPECT_EQ(service->profiles().value()[2].sections, (Strings{"home", "music", "calendar", "timer"}));
    auto rowOf = [&](const std::string& id) { return child<QWidget>(editor, ("section." + id).c_str()); };
    auto buttons = [&](const std::string& id) { return rowOf(id)->findChildren<QToolButton*>(); };
    EXPECT_FALSE(buttons("home")[0]->isEnabled()) << "first: no Move Up";
    EXPECT_TRUE(buttons("home")[1]->isEnabled());
    EXPECT_FALSE(buttons("timer")[1]->isEnabled()) << "last: no Move Down";
    buttons("home")[1]->click();  // Move Down
    settle();
    EXPECT_EQ(service->profiles().value()[2].sections, (Strings{"music", "home", "calendar", "timer"}));
    // Toggling a section off and on makes it the last one.
    rowOf("music")->findChild<QCheckBox*>()->click();
    settle();
    rowOf("music")->findChild<QCheckBox*>()->click();
    settle();
    EXPECT_EQ(service->profiles().value()[2].sections, (Strings{"home", "calendar", "timer", "music"}));
    EXPECT_EQ(rowOf("music")->findChild<QLabel*>()->text(), "4");

    auto* openFirst = child<QComboBox>(editor, "openFirst");
    EXPECT_EQ(comboTexts(openFirst), (QStringList{"Keep current", "Home", "Calendar", "Timer", "Music"}));
    EXPECT_EQ(openFirst->currentIndex(), -1) << "\"ai\" is not among the options";
    Q_EMIT openFirst->activated(0);
    settle();
    EXPECT_FALSE(service->profiles().value()[2].defaultSection);

    child<QCheckBox>(editor, "hide.downloads")->click();
    settle();
    EXPECT_EQ(service->profiles().value()[2].suppressedActivities, Strings{"downloads"});
    RenderSupport::save(RenderSupport::render(*editor, editor->palette().color(QPalette::Window), 2), "profile-editor");
}

TEST_F(ProfilesPageTest, TheDefaultProfileOffersOnlyWhatCanApply) {
    makePage();
    // Each row with its label: the default profile is never in force, so
    // neither a section to open first nor wings to hide could apply.
    const auto shown = [&](const char* field) {
        QWidget* widget = child<QWidget>(page.get(), field);
        auto* form = qobject_cast<QFormLayout*>(widget->parentWidget()->layout());
        return std::pair{widget->isVisible(), form && form->labelForField(widget)->isVisible()};
    };
    for (const char* id : {"default", "meeting"}) {
        SCOPED_TRACE(id);
        page->selectProfile(id);
        settle();
        const bool offered = std::string(id) != "default";
        EXPECT_EQ(shown("openFirst"), std::pair(offered, offered));
        EXPECT_EQ(shown("hiddenWings"), std::pair(offered, offered));
        EXPECT_EQ(child<QLabel>(page.get(), "defaultNote")->isVisible(), !offered);
        auto* editor = viewsOf<ProfileEditor>(page.get()).front();
        RenderSupport::save(RenderSupport::render(*editor, editor->palette().color(QPalette::Window), 2),
                            std::string("profile-editor-") + id);
    }
}

TEST_F(ProfilesPageTest, RuleEditorConditions) {
    // Application names come from the bench's workspace.
    makePage();
    page->setExpandedRule("builtin.coding");
    settle();
    RuleEditor* editor = openEditor();
    ASSERT_TRUE(editor);
    auto* add = child<MenuButton>(editor, "addCondition");
    // Picks an item of the button's menu as the user does; it runs once the menu has closed.
    auto trigger = [&](const QString& label) {
        ContextMenu* menu = add->openMenu();
        ASSERT_TRUE(menu);
        EXPECT_TRUE(MenuSupport::pick(*menu, label)) << label.toStdString();
        MenuSupport::afterMenu([&] { queue.runDue(); });
    };
    auto conditions = [&] { return service->rules().value()[2].conditions; };

    trigger("Time of day");
    settle();
    ASSERT_EQ(conditions().size(), 2u);
    EXPECT_EQ(conditions()[1], (C{C::TimeRange{540, 1020, {2, 3, 4, 5, 6}}}));
    ConditionRow* time = viewsOf<ConditionRow>(editor)[1];
    EXPECT_EQ(child<QTimeEdit>(time, "startTime")->time(), QTime(9, 0));
    EXPECT_TRUE(child<QLabel>(time, "everyDay")->text().isEmpty());
    auto chip = [&](int day) { return child<QToolButton>(time, ("weekday" + std::to_string(day)).c_str()); };
    EXPECT_FALSE(chip(1)->property("tinted").toBool());
    EXPECT_TRUE(chip(2)->property("tinted").toBool());
    EXPECT_EQ(chip(1)->text(), "S");
    chip(1)->click();
    settle();
    EXPECT_EQ(std::get<C::TimeRange>(conditions()[1].value).weekdays, (std::vector<int64_t>{1, 2, 3, 4, 5, 6}));
    for (int day = 1; day <= 6; ++day) {
        chip(day)->click();
        settle();
    }
    EXPECT_TRUE(std::get<C::TimeRange>(conditions()[1].value).weekdays.empty());
    for (int day = 1; day <= 7; ++day) EXPECT_TRUE(chip(day)->property("tinted").toBool()) << day;
    EXPECT_EQ(child<QLabel>(time, "everyDay")->text(), "Every day");
    child<QTimeEdit>(time, "endTime")->setTime(QTime(18, 30));
    settle();
    EXPECT_EQ(std::get<C::TimeRange>(conditions()[1].value).endMinute, 1110);

    // Applications: named by their entries, added once, the list may become empty.
    picked = "code";
    trigger("An app is frontmost…");
    settle();
    ConditionRow* apps = viewsOf<ConditionRow>(editor)[2];
    EXPECT_EQ(child<QLabel>(apps, "appName")->text(), "Visual Studio Code");
    picked = "code";
    child<QPushButton>(apps, "addApp")->click();
    settle();
    EXPECT_EQ(conditions()[2], (C{C::AppFrontmost{{"code"}}}));
    picked = "gone.app";
    child<QPushButton>(apps, "addApp")->click();
    settle();
    EXPECT_EQ(apps->findChildren<QLabel*>(QStringLiteral("appName")).back()->text(), "gone.app");
    child<QToolButton>(apps, "removeApp")->click();
    settle();
    child<QToolButton>(apps, "removeApp")->click();
    settle();
    EXPECT_EQ(conditions()[2], (C{C::AppFrontmost{{}}}));

    // A condition the menu cannot add is shown by its summary; removing the middle one.
    ProfileRule rule = service->rules().value()[2];
    rule.conditions.push_back({C::ExternalDisplay{false}});
    service->update(rule);
    settle();
    ConditionRow* last = viewsOf<ConditionRow>(editor)[3];
    EXPECT_EQ(child<QLabel>(last, "summary")->text(), "No external display");
    child<QToolButton>(viewsOf<ConditionRow>(editor)[1], "removeCondition")->click();
    settle();
    EXPECT_EQ(conditions(),
              (std::vector<C>{
                  {C::CategoryFrontmost{AppCategory::ides}}, {C::AppFrontmost{{}}}, {C::ExternalDisplay{false}}}));

    // The priority is shown once, by the label; the stepper steps it within 0…100, and a
    // stored value beyond that (from a file) shows as it is until stepped.
    auto* priority = child<SettingsStepper>(editor, "priority");
    auto* priorityLabel = child<QLabel>(editor, "priorityLabel");
    const int64_t stored = service->rules().value()[2].priority;
    EXPECT_EQ(priorityLabel->text(), QStringLiteral("Priority %1").arg(stored));
    EXPECT_EQ(textsShowing(editor, stored), 1);
    priority->upButton()->click();
    settle();
    EXPECT_EQ(service->rules().value()[2].priority, stored + 1);
    EXPECT_EQ(priorityLabel->text(), QStringLiteral("Priority %1").arg(stored + 1));
    rule = service->rules().value()[2];
    rule.priority = 150;
    service->update(rule);
    settle();
    EXPECT_EQ(priorityLabel->text(), "Priority 150");
    EXPECT_FALSE(priority->upButton()->isEnabled());
    priority->downButton()->click();
    settle();
    EXPECT_EQ(service->rules().value()[2].priority, 99);
    EXPECT_EQ(textsShowing(editor, 99), 1);

    RenderSupport::save(RenderSupport::render(*editor, editor->palette().color(QPalette::Window), 2), "rule-editor");
    page->resize(640, 1300);
    RenderSupport::save(RenderSupport::render(*page, page->palette().color(QPalette::Window), 2), "profiles-page");
}

// The page in the settings window with the profile editor and a rule's editor open.
TEST_F(ProfilesPageTest, GalleryFitsTheSettingsWindow) {
    SettingsPages::registerPage(SettingsPage::profiles, [this] {
        auto* made = new ProfilesSettingsView(
            ProfilesSettingsView::Backends{*settings, *service, registry, queue,
                                           [this]() -> std::optional<std::string> { return picked; }, workspace});
        made->setExpandedRule("builtin.meeting");
        return made;
    });
    const ViewFit::Findings findings = SettingsGallery::shoot(SettingsPage::profiles, [this] { settle(); });
    SettingsPages::registerPage(SettingsPage::profiles, nullptr);
    EXPECT_TRUE(findings.empty()) << findings.text().toStdString();
}

}  // namespace
