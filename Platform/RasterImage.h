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
               pixels.size() ==
                   static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(bands);
    }
    std::size_t rowBytes() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(bands); }
    const std::uint8_t* pixel(int x, int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * rowBytes() + static_cast<std::size_t>(x) * bands;
    }
    // One grey sample a pixel (luma 0.299/0.587/0.114), rows top to bottom;
    // transparency is laid over white. The image must be valid.
    std::vector<std::uint8_t> greyOnWhite() const;
};
