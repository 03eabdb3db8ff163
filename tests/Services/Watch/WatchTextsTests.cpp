#include "Services/Watch/WatchImageSupport.h"
#include "Services/Watch/WatchRuleText.h"
#include "Services/Watch/WatchTemplateText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(WatchRuleTextTest, DescribesEveryRule) {
    const std::pair<WatchRule, const char*> cases[] = {
        {WatchRule::textAppears("Done"), "text shows \"Done\""},
        {WatchRule::textMatches(std::string(WatchTemplate::donePattern)), "text says done or complete"},
        {WatchRule::textMatches(std::string(WatchTemplate::resultPattern)), "a build result shows"},
        {WatchRule::textMatches("^ok"), "text matches /^ok/"},
        {WatchRule::textChanges(), "text changes"},
        {WatchRule::number(WatchComparison::atLeast, 100), "number \u2265 100"},
        {WatchRule::number(WatchComparison::atMost, 3), "number \u2264 3"},
        {WatchRule::number(WatchComparison::equal, 12.5), "number = 12.5"},
        {WatchRule::pixelsChange(0.06), "region changes"},
        {WatchRule::stopsChanging(7.9), "stops changing for 7 s"},
        {WatchRule::progressBar(0.999), "bar reaches 99%"},
        {WatchRule::progressBar(0.99), "bar reaches 99%"},
        {WatchRule::countdownEnds(), "countdown reaches zero"},
    };
    for (const auto& [rule, text] : cases) EXPECT_EQ(WatchRuleText::describe(rule), text) << rule.kindName();
    // Values no whole number holds still describe the rule.
    EXPECT_FALSE(WatchRuleText::describe(WatchRule::stopsChanging(1e300)).empty());
    EXPECT_FALSE(WatchRuleText::describe(WatchRule::progressBar(std::nan(""))).empty());
}

TEST(WatchTemplateTextTest, BuiltInsByIdOthersByStoredName) {
    WatchTemplate renamed = WatchTemplate::builtIns()[4];
    renamed.name = "Something else";
    EXPECT_EQ(WatchTemplateText::name(renamed), "Number crosses a limit");
    EXPECT_EQ(WatchTemplateText::hint(renamed), "Select a number: a price, a count, a temperature\u2026");

    const WatchTemplate unknown{"builtin.unknown", "Own name", "star", WatchRule::stopsChanging(3), {}, false};
    EXPECT_TRUE(unknown.isBuiltIn());
    EXPECT_EQ(WatchTemplateText::name(unknown), "Own name");
    EXPECT_EQ(WatchTemplateText::hint(unknown), "stops changing for 3 s");
}

RasterImage solid(int width, int height, std::uint8_t grey) {
    RasterImage image;
    image.width = width;
    image.height = height;
    image.bands = 4;
    image.pixels.assign(static_cast<std::size_t>(width) * height * 4, grey);
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image;
}

TEST(WatchImageSupportTest, ScalesDownAndPreparesForRecognition) {
    const auto scaled = WatchImageSupport::rgba(solid(1000, 10, 77), 400);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->width, 400);
    EXPECT_EQ(scaled->height, 4);
    EXPECT_EQ(scaled->rgba[0], 77);
    EXPECT_EQ(scaled->rgba.size(), 400u * 4 * 4);
    EXPECT_FALSE(WatchImageSupport::rgba(RasterImage{}, 400));

    // Dark regions are inverted to dark text on light; small ones enlarged.
    const RasterImage dark = WatchImageSupport::preparedForRecognition(solid(100, 20, 20));
    EXPECT_EQ(dark.bands, 1);
    EXPECT_EQ(dark.width, 100 * 3 + 16);
    EXPECT_EQ(dark.height, 20 * 3 + 16);
    EXPECT_EQ(dark.pixels[static_cast<std::size_t>(dark.width) * 30 + 150], 235);
    EXPECT_EQ(dark.pixels[0], 235) << "the margin is the background, not a frame that reads as a block";
    const RasterImage light = WatchImageSupport::preparedForRecognition(solid(100, 300, 200));
    EXPECT_EQ(light.width, 100 + 16);
    EXPECT_EQ(light.pixels[static_cast<std::size_t>(light.width) * 30 + 50], 200);
}

}  // namespace
