#pragma once

// The artwork of the playing item as a rounded tile with a soft glow of the
// given colour around it, or a neutral tile with a note when there is no
// artwork. It fills the frame it is given; the glow is drawn in the margin
// around the tile (`glowMargin` on each side), so the widget is that much
// larger than the tile. A new picture fades in over the old one in 0.3 s
// (ease in and out) while the view is on screen, unless motion is reduced;
// the same picture again starts nothing.

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

struct ArtworkImage;
class QPainter;
class QVariantAnimation;

class ArtworkView : public QWidget {
    Q_OBJECT

public:
    static constexpr double glowRadius = 18;
    static constexpr double glowOpacity = 0.55;
    static constexpr int fadeMilliseconds = 300;

    // A tile of `tileSize` points; `glowMargin` points around it are left for the glow.
    ArtworkView(double tileSize, double cornerRadius, int glowMargin = 0, QWidget* parent = nullptr);

    // A smaller or larger tile (the corners scale with it), for a short view.
    void setTileSize(double tileSize);
    double tileSize() const { return tileSize_; }
    void setImage(const QImage& image);
    void setGlow(std::optional<QColor> glow);
    void setReduceMotion(bool on) { reduceMotion_ = on; }
    const QImage& image() const { return image_; }
    // Whether the picture is fading in now; how far (0 … 1, eased).
    bool isFading() const;
    double fadeProgress() const;
    std::optional<QColor> glow() const { return glow_; }
    QRectF tileRect() const;

    static QImage toImage(const ArtworkImage* artwork);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintTile(QPainter& painter, const QRectF& tile, const QImage& image) const;

    double tileSize_;
    double cornerRadius_;
    int glowMargin_;
    QImage image_;
    QImage fadingOut_;  // the picture before, while the new one fades in
    std::optional<QColor> glow_;
    bool reduceMotion_ = false;
    QVariantAnimation* fade_ = nullptr;
};
