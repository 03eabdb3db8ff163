#include "IslandCore/Watch/PixelSignature.h"

#include <algorithm>
#include <cstdlib>

namespace PixelSignature {

std::vector<std::uint8_t> make(const std::vector<std::uint8_t>& rgba, int width, int height, int outWidth,
                               int outHeight) {
    if (width < 1 || height < 1 || outWidth < 0 || outHeight < 0) return {};
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    if (rgba.size() / 4 / w < h) return {};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight) * 3, 0);
    const auto span = [](int64_t cell, int64_t size, int64_t cells) {
        const int64_t first = cell * size / cells;
        int64_t last = (cell + 1) * size / cells;
        if (last <= first) last = first + 1;
        return std::pair{first, std::min(last, size)};
    };
    for (int cy = 0; cy < outHeight; ++cy) {
        const auto [y0, y1] = span(cy, height, outHeight);
        for (int cx = 0; cx < outWidth; ++cx) {
            const auto [x0, x1] = span(cx, width, outWidth);
            uint64_t red = 0, green = 0, blue = 0, count = 0;
            for (int64_t y = y0; y < y1; ++y)
                for (int64_t x = x0; x < x1; ++x) {
                    const std::size_t at = (static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)) * 4;
                    red += rgba[at], green += rgba[at + 1], blue += rgba[at + 2];
                    ++count;
                }
            if (count == 0) continue;
            const std::size_t cell = (static_cast<std::size_t>(cy) * static_cast<std::size_t>(outWidth) + cx) * 3;
            out[cell] = static_cast<std::uint8_t>(red / count);
            out[cell + 1] = static_cast<std::uint8_t>(green / count);
            out[cell + 2] = static_cast<std::uint8_t>(blue / count);
        }
    }
    return out;
}

double difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return 1;
    if (a.empty()) return 0;
    uint64_t sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += static_cast<uint64_t>(std::abs(int(a[i]) - int(b[i])));
    return static_cast<double>(sum) / (static_cast<double>(a.size()) * 255.0);
}

}  // namespace PixelSignature
