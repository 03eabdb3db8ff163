#pragma once

// Small helpers the shelf's views share: localised texts, thumbnails as
// QImages, the fonts of the shelf's own sizes, and the capsule of the small
// buttons (suggested actions, destination chips, the pin button).

#include "Platform/RasterImage.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

#include <string>
#include <string_view>

class QPainter;
class QRectF;

namespace ShelfViewSupport {

// The English key looked up in the application's strings.
QString localized(std::string_view english);

// The picture as an RGBA (or grey) QImage; a null image when it is not valid.
QImage imageOf(const RasterImage& raster);

// The application's font at `pixelSize` points and `weight`.
QFont font(double pixelSize, QFont::Weight weight);

// A symbol and an optional title, in one colour, side by side on a capsule:
// `padding` points left and right, `spacing` between symbol and title, and 3
// above and below the taller of the two.
struct Capsule {
    std::string symbol;
    double symbolSize = 11;
    QString title;
    QColor ink;
    double padding = 8;
    double spacing = 4;
};
QSize capsuleSize(const Capsule& capsule, const QFont& font);
// Fills `frame` with `fill` as a capsule and draws the symbol and title on it,
// the title cut at the right edge when the frame is narrower than its size.
void paintCapsule(QPainter& painter, const QRectF& frame, const Capsule& capsule, const QFont& font,
                  const QColor& fill);

}  // namespace ShelfViewSupport
