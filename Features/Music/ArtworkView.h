#pragma once

// The artwork of the playing item as a rounded tile with a soft glow of the
// given colour around it, or a neutral tile with a note when there is no
// artwork. It fills the frame it is given; the glow is drawn in the margin
// around the tile (`glowMargin` on each side), so the widget is that much
// larger than the tile.

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

struct ArtworkImage;

class ArtworkView : public QWidget {
    Q_OBJECT

public:
    static constexpr double glowRadius = 18;
    static constexpr double glowOpacity = 0.55;

    // A tile of `tileSize` points; `glowMargin` points around it are left for the glow.
    ArtworkView(double tileSize, double cornerRadius, int glowMargin = 0, QWidget* parent = nullptr);

    void setImage(const QImage& image);
    void setGlow(std::optional<QColor> glow);
    const QImage& image() const { return image_; }
    std::optional<QColor> glow() const { return glow_; }
    QRectF tileRect() const;

    static QImage toImage(const ArtworkImage* artwork);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double tileSize_;
    double cornerRadius_;
    int glowMargin_;
    QImage image_;
    std::optional<QColor> glow_;
};
