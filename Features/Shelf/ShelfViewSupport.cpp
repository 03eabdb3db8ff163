#include "Features/Shelf/ShelfViewSupport.h"

#include "UI/LabelSupport.h"

namespace ShelfViewSupport {

QString localized(std::string_view english) { return LabelSupport::localized(english); }

QString localizedCount(std::string_view english, long long count) {
    QString text = localized(english);
    text.replace(QStringLiteral("%d"), QString::number(count));
    text.replace(QStringLiteral("%lld"), QString::number(count));
    return text;
}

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
    return QImage(raster.pixels.data(), raster.width, raster.height, static_cast<qsizetype>(raster.rowBytes()), format).copy();
}

QFont font(double pixelSize, QFont::Weight weight) {
    QFont out;
    out.setPixelSize(static_cast<int>(pixelSize));
    out.setWeight(weight);
    return out;
}

}  // namespace ShelfViewSupport
