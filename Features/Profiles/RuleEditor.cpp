#include "Features/Profiles/RuleEditor.h"

#include "Features/Profiles/ProfileViewSupport.h"
#include "Features/Settings/SettingsStepper.h"
#include "Services/Profiles/ProfileService.h"
#include "UI/Components/ContextMenu.h"
#include "UI/Components/MenuButton.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace ProfileViewSupport;
using LabelSupport::localized;

namespace {

using C = ProfileCondition;

QString priorityText(int64_t priority) {
    return localized("Priority %d").replace(QStringLiteral("%d"), QString::number(priority));
}

QString categoryLabel(AppCategory category) { return localized(appCategoryTitle(category)); }

}  // namespace

RuleEditor::RuleEditor(const ProfileRule& rule, ProfileService& service, ConditionRow::PickApp pickApp,
                       Workspace& workspace, QWidget* parent)
    : QWidget(parent), rule_(rule), service_(service), pickApp_(std::move(pickApp)), workspace_(workspace) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 4, 0, 4);
    auto* form = new QFormLayout();
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("ruleName"));
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        ProfileRule next = rule_;
        next.name = text.toStdString();
        store(next);
    });
    form->addRow(localized("Name"), name_);

    target_ = new QComboBox(this);
    target_->setObjectName(QStringLiteral("switchTo"));
    connect(target_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || static_cast<size_t>(index) >= targets_.size()) return;
        ProfileRule next = rule_;
        next.profileID = targets_[static_cast<size_t>(index)].first;
        store(next);
    });
    form->addRow(localized("Switch to"), target_);

    // The label shows the number ("Priority 40"); the stepper only steps it.
    priorityLabel_ = new QLabel(this);
    priorityLabel_->setObjectName(QStringLiteral("priorityLabel"));
    priority_ = new SettingsStepper(0, 100, this);
    priority_->setObjectName(QStringLiteral("priority"));
    priority_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(priority_, &SettingsStepper::stepped, this, [this](int value) {
        ProfileRule next = rule_;
        next.priority = value;
        store(next);
        priorityLabel_->setText(priorityText(value));
    });
    form->addRow(priorityLabel_, priority_);

    when_ = new QComboBox(this);
    when_->setObjectName(QStringLiteral("when"));
    when_->addItem(localized("all conditions hold"));
    when_->addItem(localized("any condition holds"));
    connect(when_, &QComboBox::activated, this, [this](int index) {
        ProfileRule next = rule_;
        next.matchAll = index == 0;
        store(next);
    });
    form->addRow(localized("When"), when_);
    column->addLayout(form);

    conditions_ = new QVBoxLayout();
    conditions_->setSpacing(2);
    column->addLayout(conditions_);

    auto* controls = new QHBoxLayout();
    // The menu is filled afresh at each opening. Its items add to the rule as
    // it is stored when picked, and nothing once the rule was deleted.
    auto* add = new MenuButton(
        localized("Add Condition"),
        [this](ContextMenu& menu) {
            auto append = [this](ProfileCondition condition) {
                if (!isStored()) return;
                ProfileRule next = rule_;
                next.conditions.push_back(std::move(condition));
                store(next);
            };
            menu.addItem(localized("An app is frontmost…"), [this, append] {
                if (!pickApp_) return;
                // The picker may wait for the user while this editor goes.
                const QPointer<RuleEditor> alive(this);
                const std::optional<std::string> id = pickApp_();
                if (alive && id) append({C::AppFrontmost{{*id}}});
            });
            QMenu* kinds = menu.addMenu(localized("A kind of app is frontmost"));
            for (AppCategory category :
                 {AppCategory::ides, AppCategory::meetings, AppCategory::browsers, AppCategory::media})
                ContextMenu::addItem(*kinds, categoryLabel(category),
                                     [append, category] { append({C::CategoryFrontmost{category}}); });
            const std::vector<std::pair<const char*, ProfileCondition>> simple{
                {"Time of day", {C::TimeRange{540, 1020, {2, 3, 4, 5, 6}}}},
                {"Calendar event in progress", {C::CalendarEventInProgress{}}},
                {"Calendar event starts soon", {C::CalendarEventSoon{}}},
                {"Microphone in use", {C::MicInUse{}}},
                {"Camera in use", {C::CameraInUse{}}},
                {"Video playing", {C::VideoPlaying{}}},
                {"Music playing", {C::MusicPlaying{}}},
                {"On power", {C::OnPower{true}}},
                {"On battery", {C::OnPower{false}}},
                {"External display connected", {C::ExternalDisplay{true}}},
            };
            for (const auto& [label, condition] : simple)
                menu.addItem(localized(label), [append, condition] { append(condition); });
        },
        this);
    add->setObjectName(QStringLiteral("addCondition"));
    controls->addWidget(add);
    controls->addStretch(1);
    auto* remove = new QPushButton(localized("Delete Rule"), this);
    remove->setObjectName(QStringLiteral("deleteRule"));
    QPalette palette = remove->palette();
    palette.setColor(QPalette::ButtonText, DesignTokens::FormPalette::destructive);
    remove->setPalette(palette);
    connect(remove, &QPushButton::clicked, this, [this] { service_.deleteRule(rule_.id); });
    controls->addWidget(remove);
    column->addLayout(controls);

    setRule(rule);
}

bool RuleEditor::isStored() const {
    const auto& rules = service_.rules().value();
    return std::any_of(rules.begin(), rules.end(), [this](const ProfileRule& r) { return r.id == rule_.id; });
}

void RuleEditor::store(ProfileRule rule) {
    // Kept at once, so a second edit before the service's change arrives builds on the first.
    rule_ = rule;
    service_.update(rule);
}

void RuleEditor::setRule(const ProfileRule& rule) {
    rule_ = rule;
    const QString name = LabelSupport::text(rule.name);
    if (name_->text() != name) name_->setText(name);
    updateProfiles(service_.profiles().value());
    priorityLabel_->setText(priorityText(rule.priority));
    priority_->setValue(static_cast<int>(std::clamp<int64_t>(rule.priority, 0, 100)));
    when_->setCurrentIndex(rule.matchAll ? 0 : 1);
    updateConditions();
}

void RuleEditor::updateProfiles(const std::vector<IslandProfile>& profiles) {
    std::vector<std::pair<std::string, std::string>> targets;
    for (const IslandProfile& profile : profiles) targets.emplace_back(profile.id, profile.name);
    if (targets != targets_) {
        targets_ = std::move(targets);
        const QSignalBlocker block(target_);
        target_->clear();
        for (const auto& [id, name] : targets_) target_->addItem(LabelSupport::text(name));
    }
    int selected = -1;
    for (size_t i = 0; i < targets_.size(); ++i)
        if (targets_[i].first == rule_.profileID) {
            selected = static_cast<int>(i);
            break;
        }
    target_->setCurrentIndex(selected);
}

void RuleEditor::updateConditions() {
    // Rows are identified by position: existing rows show their new condition.
    while (rows_.size() > rule_.conditions.size()) {
        ConditionRow* row = rows_.back();
        rows_.pop_back();
        row->hide();
        row->deleteLater();
    }
    for (size_t p = 0; p < rule_.conditions.size(); ++p) {
        auto change = [this, p](std::optional<ProfileCondition> condition) {
            if (p >= rule_.conditions.size()) return;
            ProfileRule next = rule_;
            if (condition)
                next.conditions[p] = std::move(*condition);
            else
                next.conditions.erase(next.conditions.begin() + static_cast<std::ptrdiff_t>(p));
            store(next);
        };
        if (p < rows_.size()) {
            rows_[p]->setCondition(rule_.conditions[p]);
        } else {
            auto* row = new ConditionRow(rule_.conditions[p], change, pickApp_, workspace_, this);
            rows_.push_back(row);
            conditions_->addWidget(row);
        }
    }
}
