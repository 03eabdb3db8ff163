#pragma once

// Small helpers the shelf's views share: localised texts, thumbnails as
// QImages, and the fonts of the shelf's own sizes.

#include "Platform/RasterImage.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <string_view>

namespace ShelfViewSupport {

// The English key looked up in the application's strings.
QString localized(std::string_view english);
// "%d items" and the like with the number filled in.
QString localizedCount(std::string_view english, long long count);

// The picture as an RGBA (or grey) QImage; a null image when it is not valid.
QImage imageOf(const RasterImage& raster);

// The application's font at `pixelSize` points and `weight`.
QFont font(double pixelSize, QFont::Weight weight);

}  // namespace ShelfViewSupport
