#include "IslandCore/Watch/PixelSignature.h"
#include "IslandCore/Watch/ProgressBarSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

using Pixels = std::vector<std::uint8_t>;
using RGB = std::array<std::uint8_t, 3>;

Pixels image(int width, int height, const std::function<RGB(int x, int y)>& colour) {
    Pixels out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const RGB c = colour(x, y);
            out.insert(out.end(), {c[0], c[1], c[2], 255});
        }
    return out;
}

constexpr RGB kGreen{40, 200, 60}, kGrey{200, 200, 200}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

TEST(PixelSignatureTest, CellsAverageTheirPixels) {
    // 48 × 24 at 24 × 12: each cell is a 2 × 2 block; left half dark, right half light.
    const Pixels halves = image(48, 24, [](int x, int) { return x < 24 ? RGB{10, 20, 30} : RGB{250, 240, 230}; });
    const auto signature = PixelSignature::make(halves, 48, 24, 24, 12);
    ASSERT_EQ(signature.size(), 864u);
    EXPECT_EQ((std::vector<std::uint8_t>(signature.begin(), signature.begin() + 3)),
              (std::vector<std::uint8_t>{10, 20, 30}));
    EXPECT_EQ((std::vector<std::uint8_t>(signature.end() - 3, signature.end())),
              (std::vector<std::uint8_t>{250, 240, 230}));

    // Remainders are discarded: red 254 and 255 average to 254.
    const Pixels pair = image(2, 1, [](int x, int) { return RGB{static_cast<std::uint8_t>(254 + x), 0, 0}; });
    EXPECT_EQ(PixelSignature::make(pair, 2, 1, 1, 1), (std::vector<std::uint8_t>{254, 0, 0}));

    // A picture smaller than the grid still colours every cell.
    const Pixels small = image(10, 5, [](int, int) { return RGB{7, 8, 9}; });
    const auto fromSmall = PixelSignature::make(small, 10, 5, 24, 12);
    ASSERT_EQ(fromSmall.size(), 864u);
    for (std::size_t i = 0; i < fromSmall.size(); i += 3) ASSERT_EQ(fromSmall[i], 7) << i;

    EXPECT_TRUE(PixelSignature::make(small, 0, 5, 24, 12).empty());
    EXPECT_TRUE(PixelSignature::make(Pixels(10 * 5 * 4 - 1), 10, 5, 24, 12).empty());
}

TEST(PixelSignatureTest, DifferenceIsTheMeanChannelDistance) {
    const std::vector<std::uint8_t> black(864, 0), white(864, 255), empty;
    EXPECT_EQ(PixelSignature::difference(black, black), 0);
    EXPECT_EQ(PixelSignature::difference(black, white), 1);
    EXPECT_EQ(PixelSignature::difference(black, empty), 1);
    EXPECT_EQ(PixelSignature::difference(empty, empty), 0);
    std::vector<std::uint8_t> nearly = black;
    nearly[0] = 255;
    EXPECT_DOUBLE_EQ(PixelSignature::difference(black, nearly), 1.0 / 864);
}

TEST(ProgressBarSupportTest, FillFractions) {
    const struct {
        const char* name;
        int width, height;
        std::function<RGB(int, int)> colour;
        std::optional<double> expected;
    } cases[] = {
        {"60 of 200 columns green", 200, 12, [](int x, int) { return x < 60 ? kGreen : kGrey; }, 0.3},
        {"a 3-column gap is bridged", 200, 12,
         [](int x, int) { return x >= 100 && x <= 102 ? kWhite
                                 : x < 150            ? kGreen
                                                      : kGrey; }, 0.75},
        {"uniform region reads full", 300, 20, [](int, int) { return kGrey; }, 1.0},
        {"too narrow", 3, 10, [](int, int) { return kGrey; }, std::nullopt},
        // The sampled fill colour is their mean grey, which no column matches:
        // the last matched column stays 0.
        {"alternating columns match nothing", 200, 8, [](int x, int) { return x % 2 ? kWhite : kBlack; }, 1.0 / 200},
        {"400-pixel bar at 42%", 400, 24, [](int x, int) { return x < 168 ? kGreen : kGrey; }, 0.42},
        {"only the middle rows count", 100, 9,
         [](int x, int y) { return y == 0 || y == 8 ? kBlack
                                   : x < 50         ? kGreen
                                                    : kGrey; }, 0.5},
    };
    for (const auto& c : cases) {
        const auto result =
            ProgressBarSupport::fillFraction(image(c.width, c.height, c.colour), c.width, c.height, 0.18);
        ASSERT_EQ(result.has_value(), c.expected.has_value()) << c.name;
        if (c.expected) {
            EXPECT_NEAR(*result, *c.expected, 1e-9) << c.name;
        }
    }
    EXPECT_FALSE(ProgressBarSupport::fillFraction(Pixels(10), 200, 12, 0.18));
}

}  // namespace
