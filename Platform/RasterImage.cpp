#include "Platform/RasterImage.h"

std::vector<std::uint8_t> RasterImage::greyOnWhite() const {
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::size_t i = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = pixel(x, y);
            int value = 0, alpha = 255;
            switch (bands) {
            case 1: value = p[0]; break;
            case 2: value = p[0], alpha = p[1]; break;
            case 3: value = (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000; break;
            default: value = (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000, alpha = p[3]; break;
            }
            grey[i++] = static_cast<std::uint8_t>((value * alpha + 255 * (255 - alpha)) / 255);
        }
    return grey;
}
