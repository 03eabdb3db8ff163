#pragma once

// The seek bar with the elapsed and remaining times of the music views.
// `inline` (the expanded view): times beside the bar, small, the times stay
// while dragging. `stacked` (the full view): the bar above a row of the two
// times, which follow a drag. It redraws twice a second while the track plays
// forward and stands still otherwise. Seeking needs the adapter source.

#include <QTimer>
#include <QWidget>

#include <optional>

struct MusicViewContext;
class QLabel;
class ScrubBar;

class PlaybackProgress : public QWidget {
    Q_OBJECT

public:
    enum class Style { inlineTimes, stacked };
    static constexpr int clockInterval = 500;  // ms

    PlaybackProgress(MusicViewContext& context, Style style, QWidget* parent = nullptr);

    ScrubBar* bar() const { return bar_; }
    QString elapsedText() const;
    QString remainingText() const;
    bool clockRunning() const { return clock_.isActive(); }
    std::optional<double> scrubFraction() const { return scrubFraction_; }

    // Reads the service again (a new snapshot, source or setting).
    void refresh();

private:
    void tick();

    MusicViewContext& context_;
    Style style_;
    ScrubBar* bar_;
    QLabel* elapsed_;
    QLabel* remaining_;
    std::optional<double> scrubFraction_;
    QTimer clock_;
};
