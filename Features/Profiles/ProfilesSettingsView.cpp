#include "Features/Profiles/ProfilesSettingsView.h"

#include "Features/Profiles/ProfileEditor.h"
#include "Features/Profiles/ProfileViewSupport.h"
#include "Features/Profiles/RuleEditor.h"
#include "Features/Settings/SettingsStepper.h"
#include "IslandCore/Profiles/ProfileSupport.h"
#include "Platform/MainQueue.h"
#include "Services/Profiles/ProfileService.h"
#include "Settings/SettingsStore.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ProfileViewSupport;
using LabelSupport::localized;

namespace {

// The hold time as a whole number of seconds, truncated; out-of-range values show their nearest end.
int wholeSeconds(double seconds) {
    if (!std::isfinite(seconds)) return 0;
    return static_cast<int>(std::clamp(std::trunc(seconds), -1e6, 1e6));
}

}  // namespace

ProfilesSettingsView::ProfilesSettingsView(Backends backends, QWidget* parent)
    : SettingsForm(parent), b_(std::move(backends)) {
    // Switching.
    auto* switching = new QWidget;
    auto* form = new QFormLayout(switching);
    form->setContentsMargins(0, 4, 0, 4);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    enabled_ = new QCheckBox(localized("Switch profiles automatically"), switching);
    enabled_->setObjectName(QStringLiteral("enabled"));
    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) { b_.settings.profilesEnabled.set(on); });
    form->addRow(enabled_);
    paused_ = new QCheckBox(localized("Paused"), switching);
    paused_->setObjectName(QStringLiteral("paused"));
    connect(paused_, &QCheckBox::clicked, this, [this](bool on) { b_.settings.profilesPaused.set(on); });
    form->addRow(paused_);
    holdLabel_ = new QLabel(switching);
    holdLabel_->setObjectName(QStringLiteral("holdLabel"));
    // The label shows the number of seconds; the stepper only steps it.
    hold_ = new SettingsStepper(0, 15, switching);
    hold_->setObjectName(QStringLiteral("hold"));
    connect(hold_, &SettingsStepper::stepped, this,
            [this](int value) { b_.settings.profileHoldSeconds.set(static_cast<double>(value)); });
    auto* holdRow = new QHBoxLayout();
    holdRow->addWidget(holdLabel_, 1);
    holdRow->addWidget(hold_);
    form->addRow(holdRow);
    explanation_ = new QLabel(switching);
    explanation_->setObjectName(QStringLiteral("explanation"));
    explanation_->setWordWrap(true);
    explanation_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    makeSecondary(explanation_);
    form->addRow(localized("Now"), explanation_);
    auto* note =
        new QLabel(localized("A profile decides which sections the island shows (and their order), which one opens "
                             "first, and which live activities stay hidden. Mic and camera checks only ask whether "
                             "some app is using them; nothing is recorded."),
                   switching);
    note->setWordWrap(true);
    makeCaption(note);
    form->addRow(note);
    addWide(addSection(), switching);

    // Profiles.
    auto* profiles = new QWidget;
    auto* profileColumn = new QVBoxLayout(profiles);
    profileColumn->setContentsMargins(0, 4, 0, 4);
    auto* pickerRow = new QHBoxLayout();
    pickerRow->addWidget(new QLabel(localized("Edit"), profiles));
    picker_ = new QComboBox(profiles);
    picker_->setObjectName(QStringLiteral("profilePicker"));
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && static_cast<size_t>(index) < pickerIDs_.size())
            selectProfile(pickerIDs_[static_cast<size_t>(index)]);
    });
    pickerRow->addWidget(picker_, 1);
    profileColumn->addLayout(pickerRow);
    auto* buttons = new QHBoxLayout();
    auto* newProfile = new QPushButton(localized("New Profile"), profiles);
    newProfile->setObjectName(QStringLiteral("newProfile"));
    connect(newProfile, &QPushButton::clicked, this, [this] { selectProfile(b_.service.addProfile().id); });
    buttons->addWidget(newProfile);
    deleteProfile_ = new QPushButton(localized("Delete Profile"), profiles);
    deleteProfile_->setObjectName(QStringLiteral("deleteProfile"));
    QPalette destructive = deleteProfile_->palette();
    destructive.setColor(QPalette::ButtonText, DesignTokens::FormPalette::destructive);
    deleteProfile_->setPalette(destructive);
    connect(deleteProfile_, &QPushButton::clicked, this, [this] {
        b_.service.deleteProfile(selectedProfile_);
        selectProfile(ProfileSupport::defaultProfileID);
    });
    buttons->addWidget(deleteProfile_);
    buttons->addStretch(1);
    profileColumn->addLayout(buttons);
    editorSlot_ = new QVBoxLayout();
    profileColumn->addLayout(editorSlot_);
    addWide(addSection(localized("Profiles")), profiles);

    // Rules.
    auto* rules = new QWidget;
    auto* ruleColumn = new QVBoxLayout(rules);
    ruleColumn->setContentsMargins(0, 4, 0, 4);
    ruleList_ = new QVBoxLayout();
    ruleList_->setSpacing(2);
    ruleColumn->addLayout(ruleList_);
    auto* controls = new QHBoxLayout();
    auto addButton = [&](const char* label, const char* name, auto action) {
        auto* button = new QPushButton(localized(label), rules);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QPushButton::clicked, this, action);
        controls->addWidget(button);
        return button;
    };
    addButton("New Rule", "newRule", [this] { setExpandedRule(b_.service.addRule().id); });
    controls->addStretch(1);
    addButton("Import…", "import", [this] { b_.service.importJSON(); });
    addButton("Export…", "export", [this] { b_.service.exportJSON(); });
    addButton("Reset to Built-ins", "reset", [this] { b_.service.resetToBuiltIns(); });
    ruleColumn->addLayout(controls);
    addWide(addSection(localized("Rules (highest priority wins)")), rules);
    finish();

    // Changes of the service and the settings, picked up once they are stored.
    auto later = [this](auto publisher) {
        subscriptions_.push_back(publisher.dropFirst().receiveOn(b_.queue).sink([this](const auto&) { refresh(); }));
    };
    later(b_.service.profiles().publisher());
    later(b_.service.rules().publisher());
    later(b_.service.decision().publisher());
    later(b_.settings.profilesEnabled.publisher());
    later(b_.settings.profilesPaused.publisher());
    later(b_.settings.profileHoldSeconds.publisher());
    refresh();
}

void ProfilesSettingsView::selectProfile(const std::string& id) {
    selectedProfile_ = id;
    refreshProfiles();
}

void ProfilesSettingsView::setExpandedRule(std::optional<std::string> id) {
    expandedRule_ = std::move(id);
    refreshRules();
}

void ProfilesSettingsView::refresh() {
    const bool enabled = b_.settings.profilesEnabled.value();
    enabled_->setChecked(enabled);
    paused_->setChecked(b_.settings.profilesPaused.value());
    paused_->setEnabled(enabled);
    const int seconds = wholeSeconds(b_.settings.profileHoldSeconds.value());
    holdLabel_->setText(localized("Wait %d s before switching (avoids flicker)")
                            .replace(QStringLiteral("%d"), QString::number(seconds)));
    hold_->setValue(seconds);
    explanation_->setText(LabelSupport::text(b_.service.explanation()));
    refreshProfiles();
    refreshRules();
}

void ProfilesSettingsView::refreshProfiles() {
    const std::vector<IslandProfile>& profiles = b_.service.profiles().value();
    std::vector<std::string> ids;
    std::vector<std::pair<std::string, std::string>> entries;
    for (const IslandProfile& profile : profiles) {
        ids.push_back(profile.id);
        entries.emplace_back(profile.name, profile.symbol);
    }
    if (ids != pickerIDs_ || entries != pickerEntries_) {
        pickerIDs_ = ids;
        pickerEntries_ = entries;
        const QSignalBlocker block(picker_);
        picker_->clear();
        for (const auto& [name, symbol] : entries)
            picker_->addItem(SymbolTable::icon(symbol, 12), LabelSupport::text(name));
    }
    const auto selected = std::find(pickerIDs_.begin(), pickerIDs_.end(), selectedProfile_);
    picker_->setCurrentIndex(selected == pickerIDs_.end() ? -1 : static_cast<int>(selected - pickerIDs_.begin()));
    deleteProfile_->setVisible(!ProfileSupport::isBuiltInProfile(selectedProfile_));

    const IslandProfile* profile = nullptr;
    for (const IslandProfile& candidate : profiles)
        if (candidate.id == selectedProfile_) {
            profile = &candidate;
            break;
        }
    if (!profile) {
        if (editor_) {
            editor_->hide();
            editor_->deleteLater();
            editor_ = nullptr;
        }
        return;
    }
    if (editor_ && editor_->profile().id == profile->id) {
        editor_->setProfile(*profile);
        return;
    }
    if (editor_) {
        editor_->hide();
        editor_->deleteLater();
    }
    editor_ = new ProfileEditor(*profile, b_.service, b_.registry, this);
    editorSlot_->addWidget(editor_);
}

ProfilesSettingsView::RuleRow ProfilesSettingsView::makeRuleRow(const std::string& id) {
    RuleRow row{id, new QWidget(this), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    row.widget->setObjectName(QString::fromStdString("rule." + id));
    auto* column = new QVBoxLayout(row.widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout();
    header->setSpacing(6);
    row.disclosure = new QToolButton(row.widget);
    row.disclosure->setObjectName(QStringLiteral("disclosure"));
    row.disclosure->setAutoRaise(true);
    row.disclosure->setCheckable(true);
    connect(row.disclosure, &QToolButton::clicked, this,
            [this, id](bool open) { setExpandedRule(open ? std::optional<std::string>(id) : std::nullopt); });
    header->addWidget(row.disclosure);
    row.enabled = new QCheckBox(row.widget);
    row.enabled->setObjectName(QStringLiteral("ruleEnabled"));
    row.enabled->setAccessibleName(localized("Enabled"));
    connect(row.enabled, &QCheckBox::clicked, this, [this, id](bool on) {
        for (const ProfileRule& rule : b_.service.rules().value())
            if (rule.id == id) {
                ProfileRule next = rule;
                next.enabled = on;
                b_.service.update(next);
                return;
            }
    });
    header->addWidget(row.enabled);
    row.name = new QLabel(row.widget);
    row.name->setObjectName(QStringLiteral("ruleName"));
    header->addWidget(row.name);
    row.target = new QLabel(row.widget);
    row.target->setObjectName(QStringLiteral("ruleTarget"));
    makeSecondary(row.target);
    header->addWidget(row.target);
    header->addStretch(1);
    row.active = new QLabel(localized("active"), row.widget);
    row.active->setObjectName(QStringLiteral("ruleActive"));
    QFont caption = row.active->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    row.active->setFont(caption);
    LabelSupport::setTextColor(row.active, DesignTokens::FormPalette::success);
    header->addWidget(row.active);
    column->addLayout(header);
    return row;
}

void ProfilesSettingsView::refreshRules() {
    const std::vector<ProfileRule>& rules = b_.service.rules().value();
    const std::vector<IslandProfile>& profiles = b_.service.profiles().value();
    const std::optional<std::string>& activeRule = b_.service.decision().value().ruleID;

    // Rows are kept by rule id; only the rows of new or removed rules change.
    std::vector<RuleRow> next;
    for (const ProfileRule& rule : rules) {
        auto existing = std::find_if(rules_.begin(), rules_.end(), [&](const RuleRow& r) { return r.id == rule.id; });
        if (existing != rules_.end()) {
            next.push_back(*existing);
            rules_.erase(existing);
        } else {
            next.push_back(makeRuleRow(rule.id));
        }
    }
    for (RuleRow& gone : rules_) {
        gone.widget->hide();
        gone.widget->deleteLater();
    }
    rules_ = std::move(next);
    for (size_t i = 0; i < rules_.size(); ++i) {
        RuleRow& row = rules_[i];
        const ProfileRule& rule = rules[i];
        if (ruleList_->indexOf(row.widget) != static_cast<int>(i)) {
            ruleList_->removeWidget(row.widget);
            ruleList_->insertWidget(static_cast<int>(i), row.widget);
        }
        row.enabled->setChecked(rule.enabled);
        row.name->setText(LabelSupport::text(rule.name));
        QString target = QStringLiteral("?");
        for (const IslandProfile& profile : profiles)
            if (profile.id == rule.profileID) {
                target = LabelSupport::text(profile.name);
                break;
            }
        row.target->setText(QStringLiteral("→ ") + target);
        row.active->setVisible(activeRule == rule.id);
        const bool open = expandedRule_ == rule.id;
        row.disclosure->setChecked(open);
        row.disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        if (open && !row.editor) {
            row.editor = new RuleEditor(rule, b_.service, b_.pickApp, b_.workspace, row.widget);
            row.widget->layout()->addWidget(row.editor);
        } else if (open) {
            row.editor->setRule(rule);
        } else if (row.editor) {
            row.editor->hide();
            row.editor->deleteLater();
            row.editor = nullptr;
        }
    }
}
