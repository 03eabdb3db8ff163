#pragma once

// A thin progress track with a vine winding around its filled part and small
// flowers, leaves and buds along the vine that open as the fill reaches
// them (see BloomSupport). It keeps no state: the arrangement follows from
// the seed, the width and the fraction, and is recomputed on every paint.
//
// The widget is 44 points tall (blossoms reach well above and below the
// track, whose centre line is at 22) and as wide as it is laid out. It takes
// no pointer events.

#include <QColor>
#include <QWidget>

#include <cstdint>

class BloomBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int canvasHeight = 44;

    explicit BloomBar(QWidget* parent = nullptr);

    // Progress, nominally 0 ... 1. The fill is clamped to the bar; the
    // blossoms open with the unclamped value. Not a number draws as 0.
    double fraction() const { return fraction_; }
    void setFraction(double fraction);
    // Fill colour of the track, and the source of the blossom colours.
    QColor tint() const { return tint_; }
    void setTint(const QColor& tint);
    // Thickness of the track in points.
    double barHeight() const { return barHeight_; }
    void setBarHeight(double points);
    uint64_t seed() const { return seed_; }
    void setSeed(uint64_t seed);
    // Overall size factor of stems, leaves, buds and flowers.
    double blossomScale() const { return scale_; }
    void setBlossomScale(double scale);
    // Within this many points of either end every blossom grows upward.
    double upAtEnds() const { return upAtEnds_; }
    void setUpAtEnds(double points);

    QSize sizeHint() const override { return {200, canvasHeight}; }
    QSize minimumSizeHint() const override { return {0, canvasHeight}; }

    // Draws the bar into `painter` over a canvas `width` × 44 points at its
    // origin; the widget paints itself with it, and hosts that cannot fit
    // the canvas (it is taller than a track) may call it themselves.
    static void draw(QPainter& painter, double width, double fraction, const QColor& tint, double barHeight,
                     uint64_t seed, double scale, double upAtEnds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_ = 0;
    QColor tint_ = Qt::white;
    double barHeight_ = 4;
    uint64_t seed_ = 0;
    double scale_ = 1;
    double upAtEnds_ = 0;
};
