#pragma once

// The timer section's views: the peek of the expanded island, the full view
// with its mode switch, end banner and panes, and the alert wing's bell.

#include "Features/Timers/TimerViewSupport.h"

#include <QWidget>

class CircleButton;
class FeatureRegistry;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class SegmentedControl;

// One line: the symbol and time of the running timer (countdown first, then
// pomodoro, then stopwatch) or the end message, and a Start/Pause button for
// the selected mode.
class TimerPeekView : public QWidget {
    Q_OBJECT

public:
    explicit TimerPeekView(TimerService& service, QWidget* parent = nullptr);

    QString shownText() const;
    std::string shownSymbol() const;
    CircleButton* button() const { return button_; }
    // Whether the timer of the selected mode runs.
    bool isRunning() const;
    void toggle();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    TimerViewSupport::Observer observer_;
    QWidget* textSpace_;
    CircleButton* button_;
    QTimer timeline_;
};

// Mode switch, the end banner while there is a message, and the pane of the mode.
// In a short island the mode switch gives way to the pane (and the banner).
class TimerFullView : public QWidget {
    Q_OBJECT

public:
    explicit TimerFullView(TimerService& service, QWidget* parent = nullptr);

    SegmentedControl* modeSwitch() const { return modeSwitch_; }
    bool showsBanner() const { return !banner_->isHidden(); }
    QString bannerText() const;
    QWidget* pane() const { return pane_; }
    void dismissBanner();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    // Where the view is too short for the mode switch, the banner and the
    // pane at its smallest, the switch hides (the banner stays until it is
    // dismissed).
    void makeRoom();

    TimerViewSupport::Observer observer_;
    SegmentedControl* modeSwitch_;
    QWidget* banner_;
    QLabel* bannerLabel_;
    QVBoxLayout* column_;
    QWidget* pane_ = nullptr;
    TimerMode paneMode_ = TimerMode::timer;
};

namespace TimerSectionViews {
// Registers the section's view factory over `service` and the alert wing's
// renderer; App/ calls it once at start-up.
void registerViews(FeatureRegistry& registry, TimerService& service);
}  // namespace TimerSectionViews
