#pragma once

// The glow colour of a track: one representative colour of its artwork,
// picked from a small premultiplied RGBA sample of it.

#include <cstdint>
#include <optional>
#include <span>

// A colour with channels in [0, 1].
struct RGB {
    double r = 0;
    double g = 0;
    double b = 0;
    friend bool operator==(const RGB&, const RGB&) = default;
};

namespace ArtworkColorSupport {

// The sample the colour is taken from: 24 x 24 pixels, RGBA with
// premultiplied alpha, 8 bits per channel, rows of 96 bytes.
inline constexpr int64_t kSampleSide = 24;

// The glow colour when there is no artwork: the design accent (red 1.0,
// green 0.72, blue 0.30).
inline constexpr RGB kAccent{1.0, 0.72, 0.30};

// The dominant colour of a premultiplied RGBA raster of width x height
// pixels, row after row. Pixels with alpha 0.1 or less are ignored;
// saturated pixels whose brightest channel is near 0.6 weigh most, grey
// ones nothing (unless nothing is saturated: then the plain mean). The
// result is lifted so its brightest channel is at least 0.55. None for an
// empty raster, too few bytes, or no visible pixel.
std::optional<RGB> dominant(std::span<const uint8_t> rgba, int64_t width, int64_t height);

}  // namespace ArtworkColorSupport
