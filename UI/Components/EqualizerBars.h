#pragma once

// The row of little vertical bars that shows music is playing. Without live
// levels the bars pulse on their own, out of step; while the live equalizer
// captures the playing application's sound its levels set the heights.
//
// States: new (full height, still) until the first setAnimating(true);
// pulsing; resting (all at 22 %) after animating stops; live (heights from
// levels). Levels come from the live equalizer the bars are given, which they
// follow from their creation, or from setLevels().
//
// Linux has no system switch to reduce motion, so the caller sets
// `reduceMotion`; with it on the bars never pulse (live levels still move them).

#include "Platform/Cancellable.h"

#include <QColor>
#include <QWidget>

#include <optional>
#include <vector>

class LiveEqualizer;
class QVariantAnimation;

class EqualizerBars : public QWidget {
    Q_OBJECT

public:
    // Without a live equalizer only setLevels() sets the heights.
    explicit EqualizerBars(int barCount, LiveEqualizer* live = nullptr, QWidget* parent = nullptr);

    int barCount() const { return barCount_; }

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    // An opaque colour the bars stand on (the island's black), or none to
    // draw over whatever is below. With one, a repaint of the bars repaints
    // nothing beneath them, except while a graphics effect of a view they
    // are in (a fade) draws them: Qt would then blend them over their last frame.
    void setBackdrop(std::optional<QColor> backdrop);
    // Whether a repaint of the bars leaves what is beneath them alone.
    bool isOpaque() const { return testAttribute(Qt::WA_OpaquePaintEvent); }
    // Whether the bars should pulse (the player is playing).
    bool isAnimating() const { return wantsAnimation_; }
    void setAnimating(bool animating);
    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool on);

    // Live levels (one per band, 0 ... 1), or none to return to the pulse.
    void setLevels(std::optional<std::vector<float>> levels);

    // Whether the idle pulse is running.
    bool isPulsing() const;
    // The heights drawn now, as scales of the full height.
    const std::vector<double>& scales() const { return scales_; }

    QSize sizeHint() const override { return {16, 12}; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Opaque with a backdrop and no enabled effect above; follows the effects above.
    void updateOpacity();
    // The bars' pulsing follows `animating_`, the wanted state less reduced motion.
    void apply(bool animating);
    void restartPulse();
    void stopPulse();
    void pulseAt(double seconds);
    // Device pixels per point of the window the bars are in.
    double pixelsPerPoint() const;

    int barCount_;
    QColor color_ = Qt::white;
    std::optional<QColor> backdrop_;
    bool wantsAnimation_ = false;
    bool reduceMotion_ = false;
    bool animating_ = false;
    std::optional<std::vector<float>> live_;
    std::vector<double> scales_;
    QVariantAnimation* pulse_ = nullptr;
    Cancellable liveLevels_;
};
