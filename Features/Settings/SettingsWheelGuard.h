#pragma once

// Keeps the mouse wheel for scrolling in the settings window: a wheel turned
// over a closed pop-up picker, a spin box or a slider that does not have the
// keyboard focus scrolls the page around it instead of changing the control
// (and so a stored setting). A control with the focus, or a picker whose list
// is open, takes the wheel as usual.
//
// It watches the application's events (a wheel goes to the widget under the
// pointer, not to the page) and acts only on widgets inside `window`; the
// controls there take the focus by click and tab, not by wheel. Main thread
// only; it lives as a child of the window.

#include <QObject>

class QWidget;

class SettingsWheelGuard final : public QObject {
    Q_OBJECT

public:
    explicit SettingsWheelGuard(QWidget& window);
    ~SettingsWheelGuard() override;

    // The control that a wheel over `target` would change, when it should
    // scroll the page instead; none otherwise.
    static QWidget* heldControl(QWidget* target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
};
