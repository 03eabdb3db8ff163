#include "Features/Profiles/ProfileEditor.h"

#include "Features/Profiles/ProfileViewSupport.h"
#include "Features/Settings/SettingsForm.h"
#include "IslandCore/Profiles/ProfileSupport.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Profiles/ProfileService.h"
#include "UI/LabelSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace ProfileViewSupport;
using LabelSupport::localized;

namespace {

bool contains(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& ProfileEditor::hideableWings() {
    static const std::vector<std::pair<std::string, std::string>> wings{
        {"music", "Music"},          {"timer", "Timer"}, {"calendar", "Meeting soon"}, {"downloads", "Downloads"},
        {"keepawake", "Keep awake"}, {"ai", "AI usage"}, {"watch", "Watch"},           {"battery", "Battery"}};
    return wings;
}

ProfileEditor::ProfileEditor(const IslandProfile& profile, ProfileService& service, const FeatureRegistry& registry,
                             QWidget* parent)
    : QWidget(parent), profile_(profile), service_(service), registry_(registry) {
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    auto textField = [this](const char* name, std::string IslandProfile::*field) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) {
            IslandProfile next = profile_;
            next.*field = text.toStdString();
            store(next);
        });
        return edit;
    };
    name_ = textField("profileName", &IslandProfile::name);
    form->addRow(localized("Name"), name_);
    symbol_ = textField("profileSymbol", &IslandProfile::symbol);
    form->addRow(SettingsForm::linuxText("Symbol (SF Symbols name)"), symbol_);

    defaultNote_ =
        new QLabel(localized("The default profile uses your normal sections and order (Settings › Sections)."), this);
    defaultNote_->setObjectName(QStringLiteral("defaultNote"));
    defaultNote_->setWordWrap(true);
    makeCaption(defaultNote_);
    form->addRow(defaultNote_);

    normalSections_ = new QCheckBox(localized("Use my normal sections"), this);
    normalSections_->setObjectName(QStringLiteral("normalSections"));
    connect(normalSections_, &QCheckBox::clicked, this, [this](bool on) {
        IslandProfile next = profile_;
        if (on) {
            next.sections.reset();
        } else {
            std::vector<std::string> all;
            for (const auto& module : registry_.modules()) all.push_back(module->id());
            next.sections = all;
        }
        store(next);
    });
    form->addRow(normalSections_);

    sectionList_ = new QWidget(this);
    auto* list = new QVBoxLayout(sectionList_);
    list->setContentsMargins(18, 0, 0, 0);
    list->setSpacing(0);
    for (const auto& module : registry_.modules()) {
        SectionRow row{module->id(), new QWidget(sectionList_), nullptr, nullptr, nullptr, nullptr};
        row.row->setObjectName(QString::fromStdString("section." + row.id));
        auto* line = new QHBoxLayout(row.row);
        line->setContentsMargins(0, 0, 0, 0);
        row.toggle = new QCheckBox(LabelSupport::text(module->title()), row.row);
        row.toggle->setIcon(SymbolTable::icon(module->systemImage(), 12));
        connect(row.toggle, &QCheckBox::clicked, this, [this, id = row.id](bool on) {
            if (!profile_.sections) return;
            IslandProfile next = profile_;
            std::erase(*next.sections, id);
            if (on) next.sections->push_back(id);
            store(next);
        });
        line->addWidget(row.toggle);
        line->addStretch(1);
        row.number = new QLabel(row.row);
        row.number->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        makeSecondary(row.number);
        line->addWidget(row.number);
        row.up = symbolButton("chevron.up", localized("Move Up"), row.row, 10);
        row.down = symbolButton("chevron.down", localized("Move Down"), row.row, 10);
        connect(row.up, &QToolButton::clicked, this, [this, id = row.id] { move(id, -1); });
        connect(row.down, &QToolButton::clicked, this, [this, id = row.id] { move(id, +1); });
        line->addWidget(row.up);
        line->addWidget(row.down);
        list->addWidget(row.row);
        sections_.push_back(row);
    }
    form->addRow(sectionList_);

    openFirst_ = new QComboBox(this);
    openFirst_->setObjectName(QStringLiteral("openFirst"));
    connect(openFirst_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || static_cast<size_t>(index) >= openFirstOptions_.size()) return;
        IslandProfile next = profile_;
        const std::string& chosen = openFirstOptions_[static_cast<size_t>(index)];
        next.defaultSection = chosen.empty() ? std::nullopt : std::optional<std::string>(chosen);
        store(next);
    });
    form->addRow(localized("Open first"), openFirst_);

    auto* wings = new QWidget(this);
    wings->setObjectName(QStringLiteral("hiddenWings"));
    auto* wingColumn = new QVBoxLayout(wings);
    wingColumn->setContentsMargins(0, 0, 0, 0);
    wingColumn->setSpacing(2);
    for (const auto& [id, title] : hideableWings()) {
        auto* toggle = new QCheckBox(LabelSupport::text(title), wings);
        toggle->setObjectName(QString::fromStdString("hide." + id));
        connect(toggle, &QCheckBox::clicked, this, [this, id = id](bool on) {
            IslandProfile next = profile_;
            std::erase(next.suppressedActivities, id);
            if (on) next.suppressedActivities.push_back(id);
            store(next);
        });
        wingColumn->addWidget(toggle);
        wings_.emplace_back(id, toggle);
    }
    form->addRow(SettingsForm::linuxText("Hide beside the notch"), wings);
    form_ = form;
    wingsBox_ = wings;

    showProfile();
}

void ProfileEditor::store(IslandProfile profile) {
    // Kept at once, so a second edit before the service's change arrives builds on the first.
    profile_ = profile;
    service_.update(profile);
}

void ProfileEditor::setProfile(const IslandProfile& profile) {
    profile_ = profile;
    showProfile();
}

void ProfileEditor::move(const std::string& section, int step) {
    if (!profile_.sections) return;
    std::vector<std::string> list = *profile_.sections;
    const auto it = std::find(list.begin(), list.end(), section);
    if (it == list.end()) return;
    const auto i = static_cast<std::ptrdiff_t>(it - list.begin());
    const auto target = std::clamp<std::ptrdiff_t>(i + step, 0, static_cast<std::ptrdiff_t>(list.size()) - 1);
    std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(target)]);
    IslandProfile next = profile_;
    next.sections = list;
    store(next);
}

void ProfileEditor::showProfile() {
    // Text fields keep their cursor: they are only set when the text differs.
    if (name_->text() != LabelSupport::text(profile_.name)) name_->setText(LabelSupport::text(profile_.name));
    if (symbol_->text() != LabelSupport::text(profile_.symbol)) symbol_->setText(LabelSupport::text(profile_.symbol));

    const bool isDefault = profile_.id == ProfileSupport::defaultProfileID;
    defaultNote_->setVisible(isDefault);
    // The default profile is never the one in force: a section to open first
    // or wings to hide would never apply.
    form_->setRowVisible(openFirst_, !isDefault);
    form_->setRowVisible(wingsBox_, !isDefault);
    normalSections_->setVisible(!isDefault);
    normalSections_->setChecked(!profile_.sections);
    sectionList_->setVisible(!isDefault && profile_.sections.has_value());
    if (profile_.sections) {
        const std::vector<std::string>& list = *profile_.sections;
        for (SectionRow& row : sections_) {
            const auto it = std::find(list.begin(), list.end(), row.id);
            const bool included = it != list.end();
            row.toggle->setChecked(included);
            row.number->setVisible(included);
            row.up->setVisible(included);
            row.down->setVisible(included);
            if (!included) continue;
            const auto i = static_cast<size_t>(it - list.begin());
            row.number->setText(QString::number(i + 1));
            row.up->setEnabled(i != 0);
            row.down->setEnabled(i + 1 != list.size());
        }
    }

    std::vector<std::string> options{""};
    if (profile_.sections)
        options.insert(options.end(), profile_.sections->begin(), profile_.sections->end());
    else
        for (const auto& module : registry_.modules()) options.push_back(module->id());
    if (options != openFirstOptions_) {
        openFirstOptions_ = options;
        const QSignalBlocker block(openFirst_);
        openFirst_->clear();
        for (const std::string& id : options) {
            if (id.empty()) {
                openFirst_->addItem(localized("Keep current"));
            } else {
                auto module = registry_.module(id);
                openFirst_->addItem(module ? LabelSupport::text(module->title()) : LabelSupport::text(id));
            }
        }
    }
    const std::string current = profile_.defaultSection.value_or("");
    const auto at = std::find(openFirstOptions_.begin(), openFirstOptions_.end(), current);
    openFirst_->setCurrentIndex(at == openFirstOptions_.end() ? -1 : static_cast<int>(at - openFirstOptions_.begin()));

    for (auto& [id, toggle] : wings_) toggle->setChecked(contains(profile_.suppressedActivities, id));
}
