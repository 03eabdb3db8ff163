// The camera mirror's picture arithmetic: the medium format of a camera's
// list, and the cropped part of a picture that fills a frame of another shape.

#include "IslandCore/Camera/CameraSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using CameraSupport::VideoFormat;

TEST(CameraSupport, MediumFormatTakesTheLargestThatFitsElseTheSmallest) {
    struct Case {
        const char* name;
        std::vector<VideoFormat> formats;
        std::optional<size_t> expected;
    };
    const Case cases[] = {
        {"largest that fits", {{1280, 720, 30}, {640, 480, 30}, {320, 240, 30}, {1920, 1080, 30}}, 1},
        {"faster of one size", {{640, 480, 15}, {640, 480, 30}, {320, 240, 60}}, 1},
        {"wide fits by height", {{640, 360, 30}, {800, 600, 30}}, 0},
        {"none fits: smallest", {{1920, 1080, 30}, {1280, 720, 30}, {3840, 2160, 30}}, 1},
        {"unusable sizes skipped", {{0, 0, 30}, {-640, 480, 30}, {1280, 720, 10}}, 2},
        {"empty list", {}, std::nullopt},
        {"only unusable", {{0, 480, 30}}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CameraSupport::mediumFormat(c.formats), c.expected) << c.name;
}

TEST(CameraSupport, AspectFillCropsTheLongerSideAndKeepsTheCentre) {
    struct Case {
        Size picture;
        Size frame;
        Rect expected;
    };
    const Case cases[] = {
        // A 4:3 camera in a wide pane: top and bottom are cut.
        {{640, 480}, {320, 120}, Rect(0, 120, 640, 240)},
        // A wide camera in a tall pane: the sides are cut.
        {{1280, 720}, {200, 200}, Rect(280, 0, 720, 720)},
        // Same shape: everything is shown, scaled.
        {{640, 480}, {1280, 960}, Rect(0, 0, 640, 480)},
    };
    for (const auto& c : cases) {
        const Rect source = CameraSupport::aspectFillSource(c.picture, c.frame);
        EXPECT_DOUBLE_EQ(source.origin.x, c.expected.origin.x);
        EXPECT_DOUBLE_EQ(source.origin.y, c.expected.origin.y);
        EXPECT_DOUBLE_EQ(source.width(), c.expected.width());
        EXPECT_DOUBLE_EQ(source.height(), c.expected.height());
        // Filling: the source has the frame's shape.
        EXPECT_NEAR(source.width() / source.height(), c.frame.width / c.frame.height, 1e-9);
    }
}

TEST(CameraSupport, AspectFillOfEmptyOrNonFiniteSizesIsNull) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& [picture, frame] : std::vector<std::pair<Size, Size>>{
             {{0, 480}, {100, 100}}, {{640, 480}, {100, 0}}, {{nan, 480}, {100, 100}}, {{640, 480}, {inf, 100}}})
        EXPECT_TRUE(CameraSupport::aspectFillSource(picture, frame).isNull());
}

}  // namespace
