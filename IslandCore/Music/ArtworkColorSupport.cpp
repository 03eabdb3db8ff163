#include "IslandCore/Music/ArtworkColorSupport.h"

#include <algorithm>
#include <cmath>

namespace ArtworkColorSupport {

namespace {

RGB normalized(RGB c) {
    const double m = std::max({c.r, c.g, c.b});
    if (m <= 0) return {0.5, 0.5, 0.5};
    const double k = m < 0.55 ? 0.55 / m : 1.0;
    return {std::min(c.r * k, 1.0), std::min(c.g * k, 1.0), std::min(c.b * k, 1.0)};
}

}  // namespace

std::optional<RGB> dominant(std::span<const uint8_t> rgba, int64_t width, int64_t height) {
    if (width < 1 || height < 1) return std::nullopt;
    // width * height * 4 without overflow: anything beyond the buffer is too few bytes.
    if (width > static_cast<int64_t>(rgba.size()) / 4 / height) return std::nullopt;
    const size_t pixels = static_cast<size_t>(width * height);

    double n = 0, sumR = 0, sumG = 0, sumB = 0, wR = 0, wG = 0, wB = 0, total = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = rgba.data() + i * 4;
        const double a = p[3] / 255.0;
        if (a <= 0.1) continue;
        const double r = p[0] / 255.0 / a, g = p[1] / 255.0 / a, b = p[2] / 255.0 / a;
        const double v = std::max({r, g, b});
        const double s = v > 0 ? (v - std::min({r, g, b})) / v : 0;
        const double w = std::max(0.05, 1 - std::fabs(v - 0.6)) * s * s;
        n += 1;
        sumR += r, sumG += g, sumB += b;
        wR += r * w, wG += g * w, wB += b * w;
        total += w;
    }
    if (n == 0) return std::nullopt;
    if (total > 0.02 * n) return normalized({wR / total, wG / total, wB / total});
    return normalized({sumR / n, sumG / n, sumB / n});
}

}  // namespace ArtworkColorSupport
