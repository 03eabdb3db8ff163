#include "Features/Settings/TimerSettingsView.h"

#include "Features/Settings/SettingsControls.h"
#include "Features/Settings/SettingsStepper.h"
#include "Settings/SettingsStore.h"
#include "UI/LabelSupport.h"

#include <QCheckBox>
#include <QLabel>

#include <algorithm>

namespace {

using FeaturePagesSupport::PlanField;

QString number(std::optional<std::int64_t> value) { return value ? QString::number(*value) : QStringLiteral("\u2013"); }

// The row's own label, made by addRow.
QLabel* labelOf(QWidget* row) { return row->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly); }

}  // namespace

TimerSettingsView::TimerSettingsView(SettingsStore& settings, QWidget* parent)
    : SettingsForm(parent), settings_(settings) {
    QFrame* pomodoro = addSection(text("Pomodoro"));
    rows_[0] = addMinutes(pomodoro, "Focus", PlanField::work, 5, 90);
    rows_[1] = addMinutes(pomodoro, "Short break", PlanField::shortBreak, 1, 30);
    rows_[2] = addMinutes(pomodoro, "Long break", PlanField::longBreak, 5, 60);

    StepperRow& sessions = rows_[3];
    sessions.stepper = new SettingsStepper(2, 8);
    sessions.label = labelOf(addRow(pomodoro, QStringLiteral(" "), sessions.stepper));
    binder().observe(settings_.pomodoroPlan, [sessions](const PomodoroPlan& plan) {
        sessions.label->setText(
            LabelSupport::localized("Long break after %@ sessions", {QString::number(plan.sessionsPerSet)}));
        sessions.stepper->setValue(static_cast<int>(std::clamp<std::int64_t>(plan.sessionsPerSet, 2, 8)));
    });
    connect(sessions.stepper, &SettingsStepper::stepped, this, [this](int count) {
        PomodoroPlan plan = settings_.pomodoroPlan.value();
        plan.sessionsPerSet = count;
        settings_.pomodoroPlan.set(plan);
    });

    autoStart_ = SettingsControls::toggle();
    addRow(pomodoro, text("Start the next phase automatically"), autoStart_);
    binder().toggle(autoStart_, settings_.pomodoroAutoStart);

    QFrame* alerts = addSection(text("Alerts"));
    sound_ = SettingsControls::toggle();
    addRow(alerts, text("Play a sound when a timer ends"), sound_);
    binder().toggle(sound_, settings_.timerSound);
    finish();
}

TimerSettingsView::StepperRow TimerSettingsView::addMinutes(QFrame* section, const char* name, PlanField field,
                                                            int minimum, int maximum) {
    StepperRow row;
    row.stepper = new SettingsStepper(minimum, maximum);
    row.label = labelOf(addRow(section, QStringLiteral(" "), row.stepper));
    const QString title = text(name);
    binder().observe(settings_.pomodoroPlan, [row, title, field, minimum, maximum](const PomodoroPlan& plan) {
        const double seconds = FeaturePagesSupport::seconds(plan, field);
        row.label->setText(
            LabelSupport::localized("%@: %@ min", {title, number(FeaturePagesSupport::wholeMinutes(seconds))}));
        row.stepper->setValue(FeaturePagesSupport::stepperMinutes(seconds, minimum, maximum));
    });
    connect(row.stepper, &SettingsStepper::stepped, this, [this, field](int minutes) {
        settings_.pomodoroPlan.set(FeaturePagesSupport::withMinutes(settings_.pomodoroPlan.value(), field, minutes));
    });
    return row;
}
