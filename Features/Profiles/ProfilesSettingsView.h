#pragma once

// The "Profiles" page of the settings window, a scrolling settings form like
// the other pages: automatic switching, pause
// and hold time, the decision and why, the profile editor with its picker,
// the rules (one opened at a time) and export, import and reset. It owns no
// data: every change goes to the profile service or the settings at once,
// and every published change of theirs updates the widgets in place (the
// chosen profile, the open rule and the focused field stay).

#include "Features/Profiles/ConditionRow.h"
#include "Features/Settings/SettingsForm.h"
#include "Platform/Cancellable.h"

#include <optional>
#include <string>
#include <vector>

class FeatureRegistry;
class MainQueue;
class ProfileEditor;
class ProfileService;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class RuleEditor;
class SettingsStepper;
class SettingsStore;
class Workspace;

class ProfilesSettingsView : public SettingsForm {
public:
    struct Backends {
        SettingsStore& settings;
        ProfileService& service;
        const FeatureRegistry& registry;
        // Where the service's and the settings' changes are picked up.
        MainQueue& queue;
        // Asks the user for an application (the settings' ApplicationPicker in the application).
        ConditionRow::PickApp pickApp;
        // The applications' names in the rule editor.
        Workspace& workspace;
    };

    explicit ProfilesSettingsView(Backends backends, QWidget* parent = nullptr);

    const std::string& selectedProfile() const { return selectedProfile_; }
    const std::optional<std::string>& expandedRule() const { return expandedRule_; }
    // Opens (or with none closes) a rule's editor.
    void setExpandedRule(std::optional<std::string> id);
    void selectProfile(const std::string& id);

private:
    struct RuleRow {
        std::string id;
        QWidget* widget;
        QToolButton* disclosure;
        QCheckBox* enabled;
        QLabel* name;
        QLabel* target;
        QLabel* active;
        RuleEditor* editor;
    };

    void refresh();
    void refreshProfiles();
    void refreshRules();
    RuleRow makeRuleRow(const std::string& id);

    Backends b_;
    std::string selectedProfile_ = "meeting";
    std::optional<std::string> expandedRule_;
    QCheckBox* enabled_ = nullptr;
    QCheckBox* paused_ = nullptr;
    QLabel* holdLabel_ = nullptr;
    SettingsStepper* hold_ = nullptr;
    QLabel* explanation_ = nullptr;
    QComboBox* picker_ = nullptr;
    std::vector<std::string> pickerIDs_;
    std::vector<std::pair<std::string, std::string>> pickerEntries_;  // name, symbol
    QPushButton* deleteProfile_ = nullptr;
    QVBoxLayout* editorSlot_ = nullptr;
    ProfileEditor* editor_ = nullptr;
    QVBoxLayout* ruleList_ = nullptr;
    std::vector<RuleRow> rules_;
    std::vector<Cancellable> subscriptions_;
};
