#pragma once

// A decoded picture in memory: 8 bits per sample, samples interleaved, rows
// top to bottom without padding. `bands` is 1 (grey), 2 (grey and alpha),
// 3 (RGB) or 4 (RGBA).

#include <cstddef>
#include <cstdint>
#include <vector>

struct RasterImage {
    int width = 0;
    int height = 0;
    int bands = 0;
    std::vector<std::uint8_t> pixels;

    bool isValid() const {
        return width > 0 && height > 0 && bands >= 1 && bands <= 4 &&
               pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                    static_cast<std::size_t>(bands);
    }
    std::size_t rowBytes() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(bands); }
    const std::uint8_t* pixel(int x, int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * rowBytes() + static_cast<std::size_t>(x) * bands;
    }
    // The grey of a pixel (BT.601 luma for colour), transparency laid over white.
    int greyOnWhite(int x, int y) const {
        const std::uint8_t* p = pixel(x, y);
        int value = p[0], alpha = 255;
        if (bands == 2) alpha = p[1];
        if (bands >= 3) value = (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
        if (bands == 4) alpha = p[3];
        return (value * alpha + 255 * (255 - alpha)) / 255;
    }
};
