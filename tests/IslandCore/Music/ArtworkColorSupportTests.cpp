#include "IslandCore/Music/ArtworkColorSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using ArtworkColorSupport::dominant;

// A side x side raster filled by `pixel(x, y)` (premultiplied RGBA).
std::vector<uint8_t> raster(int side, const std::function<std::array<uint8_t, 4>(int, int)>& pixel) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            for (uint8_t v : pixel(x, y)) bytes.push_back(v);
    return bytes;
}

std::vector<uint8_t> uniform(std::array<uint8_t, 4> pixel) {
    return raster(24, [&](int, int) { return pixel; });
}

void expectNear(std::optional<RGB> actual, RGB expected, const char* what) {
    ASSERT_TRUE(actual) << what;
    EXPECT_NEAR(actual->r, expected.r, 1e-9) << what;
    EXPECT_NEAR(actual->g, expected.g, 1e-9) << what;
    EXPECT_NEAR(actual->b, expected.b, 1e-9) << what;
}

TEST(ArtworkColorSupportTest, DominantColours) {
    expectNear(dominant(uniform({255, 0, 0, 255}), 24, 24), {1, 0, 0}, "pure red");
    expectNear(
        dominant(
            raster(
                24,
                [](int x, int) {
                    return x < 12 ? std::array<uint8_t, 4>{255, 0, 0, 255} : std::array<uint8_t, 4>{128, 128, 128, 255};
                }),
            24, 24),
        {1, 0, 0}, "grey weighs nothing");
    expectNear(dominant(uniform({100, 0, 0, 255}), 24, 24), {0.55, 0, 0}, "dark red is lifted");
    expectNear(dominant(uniform({128, 128, 128, 255}), 24, 24), {0.55, 0.55, 0.55}, "grey: the plain mean, lifted");
    expectNear(dominant(uniform({0, 0, 0, 255}), 24, 24), {0.5, 0.5, 0.5}, "black");
    // A half-transparent pixel with red 64 counts as red 64/255/(128/255), lifted to 0.55.
    expectNear(dominant(std::vector<uint8_t>{64, 0, 0, 128}, 1, 1), {0.55, 0, 0}, "premultiplied");
    expectNear(dominant(std::vector<uint8_t>{128, 64, 0, 128}, 1, 1), {1, 0.5, 0}, "premultiplication undone");
}

TEST(ArtworkColorSupportTest, NoColour) {
    EXPECT_EQ(dominant(uniform({255, 0, 0, 25}), 24, 24), std::nullopt) << "alpha 0.1 or below is invisible";
    EXPECT_EQ(dominant(uniform({0, 0, 0, 0}), 24, 24), std::nullopt);
    const auto red = uniform({255, 0, 0, 255});
    EXPECT_EQ(dominant(std::span(red).first(red.size() - 1), 24, 24), std::nullopt) << "too few bytes";
    EXPECT_EQ(dominant(red, 0, 24), std::nullopt);
    EXPECT_EQ(dominant(red, 24, -1), std::nullopt);
    EXPECT_EQ(dominant(red, INT64_MAX, 2), std::nullopt) << "a size whose byte count overflows";
}

}  // namespace
