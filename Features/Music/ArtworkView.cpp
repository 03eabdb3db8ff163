#include "Features/Music/ArtworkView.h"

#include "Platform/ArtworkDecoder.h"
#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

ArtworkView::ArtworkView(double tileSize, double cornerRadius, int glowMargin, QWidget* parent)
    : QWidget(parent), tileSize_(tileSize), cornerRadius_(cornerRadius), glowMargin_(glowMargin) {
    const int side = static_cast<int>(std::ceil(tileSize)) + 2 * glowMargin;
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ArtworkView::setImage(const QImage& image) {
    if (image == image_) return;
    image_ = image;
    update();
}

void ArtworkView::setGlow(std::optional<QColor> glow) {
    if (glow == glow_) return;
    glow_ = glow;
    update();
}

QRectF ArtworkView::tileRect() const {
    return QRectF((width() - tileSize_) / 2, (height() - tileSize_) / 2, tileSize_, tileSize_);
}

QImage ArtworkView::toImage(const ArtworkImage* artwork) {
    if (!artwork || artwork->width <= 0 || artwork->height <= 0 ||
        artwork->rgba.size() < static_cast<size_t>(artwork->width * artwork->height * 4))
        return {};
    return QImage(artwork->rgba.data(), static_cast<int>(artwork->width), static_cast<int>(artwork->height),
                  static_cast<int>(artwork->width * 4), QImage::Format_RGBA8888)
        .copy();
}

void ArtworkView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF tile = tileRect();
    QPainterPath shape;
    shape.addRoundedRect(tile, cornerRadius_, cornerRadius_);

    // The glow: rings of fading colour spreading `glowRadius` around the tile
    // (inside whatever margin the widget has).
    if (glow_ && glowMargin_ > 0) {
        const int steps = 12;
        const double reach = std::min<double>(glowRadius, glowMargin_);
        for (int i = steps; i >= 1; --i) {
            const double spread = reach * i / steps;
            QColor c = *glow_;
            const double falloff = 1.0 - double(i) / (steps + 1);
            c.setAlphaF(static_cast<float>(glowOpacity * falloff * falloff * 0.35));
            QPainterPath ring;
            ring.addRoundedRect(tile.adjusted(-spread, -spread, spread, spread), cornerRadius_ + spread,
                                cornerRadius_ + spread);
            painter.fillPath(ring, c);
        }
    }

    painter.save();
    painter.setClipPath(shape);
    if (!image_.isNull()) {
        // Fill the tile, keeping the aspect ratio; the overflow is clipped.
        const QSizeF scaled = QSizeF(image_.size()).scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(tile.center().x() - scaled.width() / 2, tile.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        painter.drawImage(target, image_);
    } else {
        painter.fillRect(tile, Qt::black);
        QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
        gradient.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.14f));
        gradient.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.05f));
        painter.fillRect(tile, gradient);
        SymbolTable::paint(painter, tile, "music.note", 14, DesignTokens::Palette::tertiaryText);
    }
    painter.restore();
}
