#pragma once

// A stepper for the settings window: a pair of joined "−" and "+" buttons
// over a whole number in a range. The number itself is shown by the row's
// label ("Focus: 25 min"); a button is disabled at its end of the range.

#include <QWidget>

class QToolButton;

class SettingsStepper final : public QWidget {
    Q_OBJECT

public:
    SettingsStepper(int minimum, int maximum, QWidget* parent = nullptr);

    int value() const { return value_; }
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    // Shows `value` clamped into the range, without emitting stepped().
    void setValue(int value);
    QToolButton* downButton() const { return down_; }
    QToolButton* upButton() const { return up_; }

Q_SIGNALS:
    // The user stepped to `value`.
    void stepped(int value);

private:
    void step(int by);

    int minimum_;
    int maximum_;
    int value_;
    QToolButton* down_;
    QToolButton* up_;
};
