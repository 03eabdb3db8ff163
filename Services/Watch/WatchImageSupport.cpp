#include "Services/Watch/WatchImageSupport.h"

#include "IslandCore/Watch/WatchWindowSupport.h"

#include <algorithm>

namespace {

constexpr int kMargin = 8;

}  // namespace

namespace WatchImageSupport {

std::optional<Pixels> rgba(const RasterImage& image, int maxWidth) {
    if (!image.isValid() || maxWidth < 1) return std::nullopt;
    const auto [w, h] = WatchWindowSupport::scaledSize(image.width, image.height, maxWidth);
    Pixels out;
    out.width = w;
    out.height = h;
    out.rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    for (int y = 0; y < h; ++y) {
        const int y0 = static_cast<int>(static_cast<int64_t>(y) * image.height / h);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * image.height / h));
        for (int x = 0; x < w; ++x) {
            const int x0 = static_cast<int>(static_cast<int64_t>(x) * image.width / w);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * image.width / w));
            uint64_t sum[4] = {0, 0, 0, 0}, count = 0;
            for (int sy = y0; sy < std::min(y1, image.height); ++sy)
                for (int sx = x0; sx < std::min(x1, image.width); ++sx, ++count) {
                    const std::uint8_t* p = image.pixel(sx, sy);
                    const int bands = image.bands;
                    const std::uint8_t r = p[0], g = bands >= 3 ? p[1] : p[0], b = bands >= 3 ? p[2] : p[0];
                    const std::uint8_t a = bands == 4 ? p[3] : bands == 2 ? p[1] : 255;
                    sum[0] += r, sum[1] += g, sum[2] += b, sum[3] += a;
                }
            std::uint8_t* to = out.rgba.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            for (int c = 0; c < 4; ++c) to[c] = static_cast<std::uint8_t>(count ? sum[c] / count : 0);
        }
    }
    return out;
}

RasterImage preparedForRecognition(const RasterImage& image) {
    if (!image.isValid()) return {};
    std::vector<std::uint8_t> grey = image.greyOnWhite();
    uint64_t total = 0;
    for (std::uint8_t g : grey) total += g;
    const bool dark = total < static_cast<uint64_t>(grey.size()) * 128;
    if (dark)
        for (auto& g : grey) g = static_cast<std::uint8_t>(255 - g);

    // Screen text is 10 to 16 pixels high; the recogniser reads best at about three times that.
    const int factor = image.height <= 80 ? 3 : image.height <= 240 ? 2 : 1;
    // The margin takes the picture's own background (the mean of its edge
    // pixels): a white frame around a grey picture would itself be read as a
    // dark block once the recogniser thresholds it.
    uint64_t edgeTotal = 0, edgeCount = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            if (y != 0 && y != image.height - 1 && x != 0 && x != image.width - 1) x = image.width - 1;
            edgeTotal += grey[static_cast<std::size_t>(y) * image.width + x];
            ++edgeCount;
        }
    const auto background = static_cast<std::uint8_t>(edgeTotal / edgeCount);
    RasterImage out;
    out.width = image.width * factor + 2 * kMargin;
    out.height = image.height * factor + 2 * kMargin;
    out.bands = 1;
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, background);
    // Bilinear enlargement, sampling at pixel centres.
    for (int y = 0; y < image.height * factor; ++y) {
        const double sy = std::clamp((y + 0.5) / factor - 0.5, 0.0, image.height - 1.0);
        const int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, image.height - 1);
        const double fy = sy - y0;
        for (int x = 0; x < image.width * factor; ++x) {
            const double sx = std::clamp((x + 0.5) / factor - 0.5, 0.0, image.width - 1.0);
            const int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, image.width - 1);
            const double fx = sx - x0;
            const auto at = [&](int px, int py) { return grey[static_cast<std::size_t>(py) * image.width + px]; };
            const double top = at(x0, y0) * (1 - fx) + at(x1, y0) * fx;
            const double bottom = at(x0, y1) * (1 - fx) + at(x1, y1) * fx;
            out.pixels[static_cast<std::size_t>(y + kMargin) * out.width + x + kMargin] =
                static_cast<std::uint8_t>(top * (1 - fy) + bottom * fy + 0.5);
        }
    }
    return out;
}

}  // namespace WatchImageSupport
