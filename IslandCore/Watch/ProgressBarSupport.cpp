#include "IslandCore/Watch/ProgressBarSupport.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ProgressBarSupport {

std::optional<double> fillFraction(const std::vector<std::uint8_t>& rgba, int width, int height, double tolerance) {
    if (width < 4 || height < 1) return std::nullopt;
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    if (rgba.size() / 4 / w < h) return std::nullopt;

    const int firstRow = height < 4 ? 0 : height / 2 - 1;
    const int lastRow = std::min(height / 2 + 1, height - 1);
    const double rows = lastRow - firstRow + 1;
    using Colour = std::array<double, 3>;
    const auto color = [&](int x) {
        Colour sum{0, 0, 0};
        for (int y = firstRow; y <= lastRow; ++y) {
            const std::size_t at = (static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)) * 4;
            for (int c = 0; c < 3; ++c) sum[c] += rgba[at + c];
        }
        for (double& v : sum) v /= rows * 255.0;
        return sum;
    };
    const auto distance = [](const Colour& a, const Colour& b) {
        return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                         (a[2] - b[2]) * (a[2] - b[2])) /
               std::sqrt(3.0);
    };

    const int inset = width < 100 ? 1 : width / 50;
    const int sampleEnd = std::min(width, 3 * inset);
    Colour fill{0, 0, 0};
    int sampled = 0;
    for (int x = inset; x < sampleEnd; ++x, ++sampled) {
        const Colour c = color(x);
        for (int i = 0; i < 3; ++i) fill[i] += c[i];
    }
    if (sampled > 0)
        for (double& v : fill) v /= sampled;
    const Colour end = color(width - 1 - inset);
    if (distance(fill, end) < tolerance) return 1.0;

    const int allowedGap = width < 120 ? 2 : width / 40;
    int lastMatched = 0, gap = 0;
    for (int x = 0; x < width; ++x) {
        if (distance(color(x), fill) < tolerance) {
            lastMatched = x;
            gap = 0;
        } else if (++gap > allowedGap && x > 3 * inset) {
            break;
        }
    }
    return std::min(1.0, (lastMatched + 1) / static_cast<double>(width));
}

}  // namespace ProgressBarSupport
