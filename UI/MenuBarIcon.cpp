#include "UI/MenuBarIcon.h"

#include "UI/DesignTokens.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace MenuBarIcon {

QImage image(double scale, const QColor& color) {
    const int side = static_cast<int>(std::lround(kPoints * scale));
    QImage result(side, side, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    result.setDevicePixelRatio(scale);

    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Drawn in coordinates with the origin at the bottom left, y up.
    painter.translate(0, kPoints);
    painter.scale(1, -1);

    QColor half = color;
    half.setAlphaF(color.alphaF() * 0.5f);
    QPainterPath right;
    right.moveTo(9, 17.5);
    right.lineTo(11, 12);
    right.lineTo(11, 7);
    right.lineTo(9, 7);
    right.closeSubpath();
    painter.fillPath(right, half);

    QPainterPath left;
    left.moveTo(9, 17.5);
    left.lineTo(7, 12);
    left.lineTo(7, 7);
    left.lineTo(9, 7);
    left.closeSubpath();
    painter.fillPath(left, color);

    QPainterPath bar;
    bar.addRoundedRect(QRectF(3, 5, 12, 2), 1, 1);
    painter.fillPath(bar, color);
    painter.fillRect(QRectF(8, 3, 2, 2), color);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(7, 0, 4, 4));
    return result;
}

QImage trayImage(double scale) {
    const QImage rim = image(scale, DesignTokens::Palette::black(0.75f));
    QImage result(rim.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    result.setDevicePixelRatio(scale);
    QPainter painter(&result);
    // Dark copies one point around, then the white emblem over them.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx || dy) painter.drawImage(QPointF(dx, dy), rim);
    painter.drawImage(QPointF(0, 0), image(scale, DesignTokens::Palette::primaryText));
    return result;
}

QIcon make() {
    QIcon icon;
    for (double scale : {1.0, 2.0}) icon.addPixmap(QPixmap::fromImage(trayImage(scale)));
    return icon;
}

}  // namespace MenuBarIcon
