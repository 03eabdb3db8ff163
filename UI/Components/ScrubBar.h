#pragma once

// The playback position bar: a thin capsule showing how far the track has
// played, a little thicker under the pointer, that the user drags along to
// preview a position (scrub) and releases to jump there (seek). Plain
// capsules, or the bloom bar when a bloom seed is given. It knows nothing of
// players or time: the caller gives the played fraction and the callbacks.
//
// Callbacks: during a drag `onScrub` with the fraction under the pointer
// (0 ... 1) on every move, the first on the press; at the release `onSeek`
// with the last fraction, then `onScrub` with none. Accessibility steps
// (5 % up or down) call `onSeek` only. Hovering calls nothing. A bar whose
// seeking is off ignores drags and steps and stays thin.
//
// The control is 12 points tall and as wide as it is laid out. The bloom
// look draws a 44-point canvas centred on it; when the bar has a parent the
// canvas is a sibling over it, so the blossoms are not cut at the bar's edges.

#include "UI/Components/AdjustableElement.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class BloomBar;
class QVariantAnimation;

class ScrubBar : public QWidget, public AdjustableElement {
    Q_OBJECT

public:
    static constexpr int controlHeight = 12;
    static constexpr double restingThickness = 4;
    static constexpr double activeThickness = 6;
    static constexpr double accessibilityStep = 0.05;

    explicit ScrubBar(QWidget* parent = nullptr);
    ~ScrubBar() override;

    // The played fraction, none when the caller has no position. A value
    // that is not a finite number counts as none.
    std::optional<double> progress() const { return progress_; }
    void setProgress(std::optional<double> progress);
    QColor tint() const { return tint_; }
    void setTint(const QColor& tint);
    bool seekEnabled() const { return seekEnabled_; }
    void setSeekEnabled(bool enabled);

    std::function<void(double)> onSeek;
    std::function<void(std::optional<double>)> onScrub;

    // Present: the bloom look with this seed; absent: plain capsules.
    std::optional<uint64_t> bloomSeed() const { return bloomSeed_; }
    void setBloomSeed(std::optional<uint64_t> seed);
    void setBloomScale(double scale);
    void setBloomUpAtEnds(double points);

    // The fraction drawn: the drag's, else the progress, else 0.
    double shownFraction() const;
    std::optional<double> dragFraction() const { return dragFraction_; }
    bool isHovering() const { return hovering_; }
    // The thickness the bar is heading for (4, or 6 while hovered or dragged).
    double thickness() const;

    // What assistive technology reads and does: "Playback position", the
    // whole percent ("42%", empty without a progress), and the 5 % steps.
    QString accessibilityLabel() const override;
    QString accessibilityValue() const override;
    void accessibilityIncrement() override;
    void accessibilityDecrement() override;

    QSize sizeHint() const override { return {200, controlHeight}; }
    QSize minimumSizeHint() const override { return {0, controlHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dragTo(double x);
    void endDrag();
    void adjust(double delta);
    void thicknessChanged();
    void syncBloom();
    void placeBloom();

    std::optional<double> progress_;
    QColor tint_ = Qt::white;
    bool seekEnabled_ = true;
    std::optional<uint64_t> bloomSeed_;
    double bloomScale_ = 1;
    double bloomUpAtEnds_ = 0;

    std::optional<double> dragFraction_;
    bool hovering_ = false;
    double drawnThickness_ = restingThickness;
    QVariantAnimation* thicknessAnimation_ = nullptr;
    QPointer<BloomBar> bloom_;
};
