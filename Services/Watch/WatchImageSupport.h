#pragma once

// Picture work of the region watches: RGBA buffers scaled down for the pixel
// rules, and the fixed preparation of a region before text recognition.

#include "Platform/RasterImage.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace WatchImageSupport {

struct Pixels {
    std::vector<std::uint8_t> rgba;  // width × height × 4 bytes, rows from the top
    int width = 0;
    int height = 0;
};

// The picture as RGBA, scaled down (never up, each pixel the mean of the
// ones it covers) to at most `maxWidth` pixels wide; none for an invalid picture.
std::optional<Pixels> rgba(const RasterImage& image, int maxWidth);

// One grey band, dark text on a light ground (a picture whose mean is dark
// is inverted), enlarged so that screen-sized letters are large enough to
// read, with a light margin around it.
RasterImage preparedForRecognition(const RasterImage& image);

}  // namespace WatchImageSupport
