#pragma once

// The Timer page: the pomodoro plan (focus, short and long break in whole
// minutes, sessions before the long break), whether the next phase starts
// by itself, and the sound at the end of a timer. Every step stores the
// whole plan at once.

#include "Features/Settings/SettingsForm.h"
#include "IslandCore/Settings/FeaturePagesSupport.h"

class QCheckBox;
class QLabel;
class SettingsStepper;
class SettingsStore;

class TimerSettingsView final : public SettingsForm {
    Q_OBJECT

public:
    explicit TimerSettingsView(SettingsStore& settings, QWidget* parent = nullptr);

    struct StepperRow {
        QLabel* label = nullptr;
        SettingsStepper* stepper = nullptr;
    };
    const StepperRow& focus() const { return rows_[0]; }
    const StepperRow& shortBreak() const { return rows_[1]; }
    const StepperRow& longBreak() const { return rows_[2]; }
    const StepperRow& sessions() const { return rows_[3]; }
    QCheckBox* autoStartToggle() const { return autoStart_; }
    QCheckBox* soundToggle() const { return sound_; }

private:
    StepperRow addMinutes(QFrame* section, const char* name, FeaturePagesSupport::PlanField field, int minimum,
                          int maximum);

    SettingsStore& settings_;
    StepperRow rows_[4];
    QCheckBox* autoStart_ = nullptr;
    QCheckBox* sound_ = nullptr;
};
