#include "Features/Shelf/ShelfViewSupport.h"

#include "UI/Components/SymbolTable.h"
#include "UI/LabelSupport.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ShelfViewSupport {

QString localized(std::string_view english) { return LabelSupport::localized(english); }

QImage imageOf(const RasterImage& raster) {
    if (!raster.isValid()) return {};
    QImage::Format format = QImage::Format_RGBA8888;
    switch (raster.bands) {
    case 1: format = QImage::Format_Grayscale8; break;
    case 2: {
        // Grey and alpha: spread into RGBA.
        QImage out(raster.width, raster.height, QImage::Format_RGBA8888);
        for (int y = 0; y < raster.height; ++y) {
            uchar* line = out.scanLine(y);
            for (int x = 0; x < raster.width; ++x) {
                const std::uint8_t* p = raster.pixel(x, y);
                line[4 * x] = line[4 * x + 1] = line[4 * x + 2] = p[0];
                line[4 * x + 3] = p[1];
            }
        }
        return out;
    }
    case 3: format = QImage::Format_RGB888; break;
    default: break;
    }
    return QImage(raster.pixels.data(), raster.width, raster.height, static_cast<qsizetype>(raster.rowBytes()), format)
        .copy();
}

QFont font(double pixelSize, QFont::Weight weight) {
    QFont out;
    out.setPixelSize(static_cast<int>(pixelSize));
    out.setWeight(weight);
    return out;
}

QSize capsuleSize(const Capsule& capsule, const QFont& font) {
    const QFontMetricsF metrics(font);
    const double icon = SymbolTable::boxSize(capsule.symbolSize);
    const double title = capsule.title.isEmpty() ? 0 : capsule.spacing + metrics.horizontalAdvance(capsule.title);
    return {static_cast<int>(std::ceil(icon + title + 2 * capsule.padding)),
            static_cast<int>(std::ceil(std::max(icon, metrics.height()) + 6))};
}

void paintCapsule(QPainter& painter, const QRectF& frame, const Capsule& capsule, const QFont& font,
                  const QColor& fill) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    const double icon = SymbolTable::boxSize(capsule.symbolSize);
    const double left = frame.left() + capsule.padding;
    SymbolTable::paint(painter, QRectF(left, frame.top() + (frame.height() - icon) / 2, icon, icon), capsule.symbol,
                       capsule.symbolSize, capsule.ink);
    if (!capsule.title.isEmpty()) {
        const double textLeft = left + icon + capsule.spacing;
        painter.setPen(capsule.ink);
        painter.setFont(font);
        painter.drawText(
            QRectF(textLeft, frame.top(), std::max(0.0, frame.right() - capsule.padding - textLeft), frame.height()),
            Qt::AlignVCenter | Qt::AlignLeft, capsule.title);
    }
    painter.restore();
}

}  // namespace ShelfViewSupport
