#pragma once

// The three panes of the timer section's full view. Each keeps no timer
// state of its own: it draws from the copy the service announced last and
// the time of its own timeline, and acts through the service's operations.

#include "Features/Timers/TimerViewSupport.h"

#include <QWidget>

#include <vector>

class CircleButton;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class RulerSlider;
class ToolbarTextButton;

// Countdown: the time, the ruler (idle) or a progress bar, quick buttons that
// set the length (idle) or add to it, Reset and Start/Pause. Where the pane is
// too short for the three rows, Reset and Start/Pause move up beside the time;
// shorter still, the quick buttons give way.
class CountdownPane : public QWidget {
    Q_OBJECT

public:
    explicit CountdownPane(TimerService& service, QWidget* parent = nullptr);

    QString timeText() const;
    std::vector<QString> quickTitles() const;
    bool showsRuler() const;
    bool showsReset() const;
    CircleButton* primaryButton() const { return primary_; }
    RulerSlider* ruler() const { return ruler_; }
    // The progress drawn by the bar (running or paused), else none.
    std::optional<double> barProgress() const;

    static constexpr int quickMinutes[] = {1, 5, 10, 25};
    // Whether Reset and Start/Pause sit beside the time (a short pane).
    bool isCompact() const { return compact_; }
    // The short layout with its quick buttons.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void tick();
    void setCompact(bool compact);
    // The short layout's height, with or without the quick buttons.
    int compactHeight(bool presets) const;
    void fitPresets();

    TimerViewSupport::Observer observer_;
    QVBoxLayout* column_;
    QHBoxLayout* top_;
    QHBoxLayout* row_;
    bool compact_ = false;
    QLabel* time_;
    RulerSlider* ruler_;
    QWidget* bar_;
    std::vector<ToolbarTextButton*> quick_;
    CircleButton* reset_;
    CircleButton* primary_;
    QTimer timeline_;
};

// Stopwatch: the time to a tenth, Reset, Lap (disabled while stopped),
// Start/Pause, and the laps beside them, newest first, in a column whose room
// is kept while there are none: the first lap moves no control.
class StopwatchPane : public QWidget {
    Q_OBJECT

public:
    explicit StopwatchPane(TimerService& service, QWidget* parent = nullptr);

    // Clock text of the whole seconds, then the tenths, truncated: 65.37 → "1:05.3".
    static QString precise(double seconds);

    QString timeText() const;
    std::vector<QString> lapLines() const;
    bool lapsVisible() const;
    CircleButton* lapButton() const { return lap_; }
    CircleButton* primaryButton() const { return primary_; }

private:
    void rebuild();
    void tick();

    TimerViewSupport::Observer observer_;
    QLabel* time_;
    CircleButton* lap_;
    CircleButton* primary_;
    QScrollArea* lapsArea_;
    QVBoxLayout* lapsLayout_;
    QTimer timeline_;
};

// Pomodoro: the ring with the phase's time and title, the set's dots, the
// session count, Reset, Skip and Start/Pause.
class PomodoroPane : public QWidget {
    Q_OBJECT

public:
    explicit PomodoroPane(TimerService& service, QWidget* parent = nullptr);

    static QString phaseTitle(PomodoroPhase phase);
    static QColor phaseColor(PomodoroPhase phase);

    QString timeText() const;
    QString countText() const;
    // Filled (true) and grey dots, in order.
    std::vector<bool> dots() const;
    double ringProgress() const;
    CircleButton* primaryButton() const { return primary_; }
    QRectF ringRect() const;
    // The column beside a ring that shrinks to it.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The ring is 110 points across, less where the pane is shorter.
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    TimerViewSupport::Observer observer_;
    QVBoxLayout* column_;
    QWidget* ringSpace_;
    QWidget* dotsSpace_;
    QLabel* count_;
    CircleButton* primary_;
    QTimer timeline_;
};
