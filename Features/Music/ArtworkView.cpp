#include "Features/Music/ArtworkView.h"

#include "Platform/ArtworkDecoder.h"
#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

ArtworkView::ArtworkView(double tileSize, double cornerRadius, int glowMargin, QWidget* parent)
    : QWidget(parent), tileSize_(tileSize), cornerRadius_(cornerRadius), glowMargin_(glowMargin) {
    const int side = static_cast<int>(std::ceil(tileSize)) + 2 * glowMargin;
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Runs only while a picture fades in.
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(fadeMilliseconds);
    fade_->setEasingCurve(QEasingCurve::InOutQuad);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(fade_, &QVariantAnimation::finished, this, [this] {
        fadingOut_ = QImage();
        update();
    });
}

void ArtworkView::setImage(const QImage& image) {
    if (image == image_) return;
    fade_->stop();
    fadingOut_ = QImage();
    if (isVisible() && !reduceMotion_) {
        fadingOut_ = image_;
        fade_->start();
    }
    image_ = image;
    update();
}

bool ArtworkView::isFading() const { return fade_->state() == QAbstractAnimation::Running; }

double ArtworkView::fadeProgress() const { return isFading() ? fade_->currentValue().toDouble() : 1.0; }

void ArtworkView::setGlow(std::optional<QColor> glow) {
    if (glow == glow_) return;
    glow_ = glow;
    update();
}

void ArtworkView::setTileSize(double tileSize) {
    if (tileSize == tileSize_) return;
    cornerRadius_ *= tileSize / tileSize_;
    tileSize_ = tileSize;
    const int side = static_cast<int>(std::ceil(tileSize)) + 2 * glowMargin_;
    setFixedSize(side, side);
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
    if (isFading()) {
        // The old picture (or the empty tile) fades out as the new one fades in.
        const double progress = fadeProgress();
        painter.setOpacity(1 - progress);
        paintTile(painter, tile, fadingOut_);
        painter.setOpacity(progress);
    }
    paintTile(painter, tile, image_);
    painter.restore();
}

void ArtworkView::paintTile(QPainter& painter, const QRectF& tile, const QImage& image) const {
    if (!image.isNull()) {
        // Fill the tile, keeping the aspect ratio; the overflow is clipped.
        const QSizeF scaled = QSizeF(image.size()).scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(tile.center().x() - scaled.width() / 2, tile.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        painter.drawImage(target, image);
        return;
    }
    painter.fillRect(tile, Qt::black);
    QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
    gradient.setColorAt(0, DesignTokens::Palette::white(0.14f));
    gradient.setColorAt(1, DesignTokens::Palette::white(0.05f));
    painter.fillRect(tile, gradient);
    SymbolTable::paint(painter, tile, "music.note", 14, DesignTokens::Palette::tertiaryText);
}
