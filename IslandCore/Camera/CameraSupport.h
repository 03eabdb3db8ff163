#pragma once

// Picture arithmetic of the camera mirror: which of a camera's formats gives
// a medium-sized picture, and which part of a picture fills a frame of
// another shape without bars (the rest is cut off at both sides, or at top
// and bottom).

#include "IslandCore/Foundation/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace CameraSupport {

// The medium size: the largest picture that fits in it is taken.
inline constexpr int64_t kMediumWidth = 640;
inline constexpr int64_t kMediumHeight = 480;

struct VideoFormat {
    int64_t width = 0;
    int64_t height = 0;
    double maxFrameRate = 0;
};

// The index of the largest format that fits in the medium size (the faster
// one of two of that size); when none fits, the smallest. Formats without a
// positive size are skipped; none when no format is left.
std::optional<size_t> mediumFormat(const std::vector<VideoFormat>& formats);

// The centred part of a picture of `picture` size with the shape of `frame`,
// in the picture's coordinates: drawn into the frame it fills it. The null
// rectangle when either size is empty or not finite.
Rect aspectFillSource(Size picture, Size frame);

}  // namespace CameraSupport
