// The grey band that text recognition reads: every band layout, with
// transparency laid over white.

#include "Platform/RasterImage.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RasterImage, GreyOnWhiteForEachBandLayout) {
    struct Case {
        int bands;
        std::vector<std::uint8_t> pixel;
        std::uint8_t grey;
    };
    const std::vector<Case> cases = {
        {1, {90}, 90},          {2, {0, 255}, 0},  // opaque black
        {2, {0, 0}, 255},  // fully transparent: white
        {2, {0, 128}, 127},  // half over white
        {3, {255, 0, 0}, 76},  // luma of pure red
        {3, {0, 255, 0}, 149},  {3, {0, 0, 255}, 29},      {4, {255, 255, 255, 255}, 255},
        {4, {0, 0, 0, 0}, 255}, {4, {0, 0, 255, 255}, 29},
    };
    for (const Case& c : cases) {
        // Two pixels, so the second is read from its own offset.
        RasterImage image{2, 1, c.bands, {}};
        image.pixels.assign(static_cast<std::size_t>(c.bands), 255);
        image.pixels.insert(image.pixels.end(), c.pixel.begin(), c.pixel.end());
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.greyOnWhite(), (std::vector<std::uint8_t>{255, c.grey})) << "bands " << c.bands;
    }
}
