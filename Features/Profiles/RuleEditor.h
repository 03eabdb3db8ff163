#pragma once

// Edits one switching rule: its name, target profile, priority, whether all
// or any conditions must hold, the conditions themselves, and deletion.
// Every change is stored through the profile service at once; setRule()
// shows the stored rule again without disturbing the field being typed in.

#include "Features/Profiles/ConditionRow.h"
#include "IslandCore/Profiles/IslandProfile.h"
#include "IslandCore/Profiles/ProfileRule.h"

#include <QWidget>

#include <vector>

class ProfileService;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SettingsStepper;
class QVBoxLayout;
class Workspace;

class RuleEditor : public QWidget {
public:
    // `workspace` (the application names) outlives the editor.
    RuleEditor(const ProfileRule& rule, ProfileService& service, ConditionRow::PickApp pickApp, Workspace& workspace,
               QWidget* parent = nullptr);

    void setRule(const ProfileRule& rule);
    const ProfileRule& rule() const { return rule_; }

private:
    // Whether the service still holds the rule (it may be deleted elsewhere).
    bool isStored() const;
    void store(ProfileRule rule);
    void updateProfiles(const std::vector<IslandProfile>& profiles);
    void updateConditions();

    ProfileRule rule_;
    ProfileService& service_;
    ConditionRow::PickApp pickApp_;
    Workspace& workspace_;
    QLineEdit* name_ = nullptr;
    QComboBox* target_ = nullptr;
    QLabel* priorityLabel_ = nullptr;
    SettingsStepper* priority_ = nullptr;
    QComboBox* when_ = nullptr;
    QVBoxLayout* conditions_ = nullptr;
    std::vector<ConditionRow*> rows_;
    std::vector<std::pair<std::string, std::string>> targets_;  // id, name
};
