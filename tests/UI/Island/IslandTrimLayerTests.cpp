// The trim layer on the virtual clock: what it builds, when it redraws, and
// how its entrance runs.

#include "Island/IslandTrimLayer.h"

#include "Island/IslandCoordinates.h"
#include "IslandCore/Island/SilhouettePath.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Settings/SettingsStore.h"
#include "UI/DesignTokens.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const Rect kRect(142, 236, 440, 124);
const Path kOutline = SilhouettePath::make(kRect, 20, 26, true);

TrimLayout vineLayout() {
    TrimLayout layout;
    layout.vines = {{{150, 240}, {300, 236}, {450, 236}}, {{10, 10}}};
    layout.leaves = {{{200, 238}, 0.5, 8}};
    layout.flowers = {{{250, 236}, 4, 5, 1, 0.3}};
    layout.sparkles = {{{400, 230}, 3}};
    return layout;
}

TrimPalette palette(double hue = 0.3) {
    const HSB c(hue, 0.6, 0.9, 1);
    return TrimPalette{c, c, {c, c, c}, c, c, c};
}

class IslandTrimLayerTest : public ::testing::Test {
protected:
    int changes = 0;
    VirtualMainQueue queue;
    IslandTrimLayer trim{queue};

    void SetUp() override {
        trim.onChange = [this] { ++changes; };
    }

    // Moves the clock to `seconds` after the start of the test.
    void at(double seconds) { queue.advance(seconds - elapsed_), elapsed_ = seconds; }

    double elapsed_ = 0;
};

TEST_F(IslandTrimLayerTest, theSameKeyTwiceDrawsOnceAndDoesNotRestartTheEntrance) {
    trim.show(vineLayout(), "blossom|false|a", kOutline, palette(), true, 0.18);
    EXPECT_EQ(trim.buildCount(), 1);
    at(0.43);
    const double grown = trim.grown();
    EXPECT_GT(grown, 0);
    trim.show(vineLayout(), "blossom|false|a", kOutline, palette(), true, 0.18);
    EXPECT_EQ(trim.buildCount(), 1);
    EXPECT_EQ(trim.grown(), grown);

    // A new key (another palette) redraws and enters again.
    trim.show(vineLayout(), "blossom|false|b", kOutline, palette(0.7), true, 0.18);
    EXPECT_EQ(trim.buildCount(), 2);
    EXPECT_EQ(trim.grown(), 0);
    EXPECT_EQ(trim.colors().vine, QColor::fromHsvF(0.7f, 0.6f, 0.9f, 1.0f));
}

TEST_F(IslandTrimLayerTest, withDelay018TheVineDrawsFrom018To068AndTheSparklesFadeInFrom058To088) {
    trim.show(vineLayout(), "k", kOutline, palette(), true, 0.18);
    EXPECT_EQ(trim.opacity(), 1);
    struct Step {
        double time;
        double vineLow, vineHigh;
        double sparkleLow, sparkleHigh;
    };
    const Step steps[] = {
        {0.17, 0, 0, 0, 0},     {0.30, 0.01, 0.99, 0, 0}, {0.58, 0.9, 0.999, 0, 0},
        {0.68, 1, 1, 0.3, 0.4}, {0.73, 1, 1, 0.49, 0.51}, {0.88, 1, 1, 1, 1},
    };
    for (const Step& s : steps) {
        at(s.time);
        SCOPED_TRACE(s.time);
        EXPECT_GE(trim.grown(), s.vineLow);
        EXPECT_LE(trim.grown(), s.vineHigh);
        EXPECT_GE(trim.bloomed(5), s.sparkleLow);
        EXPECT_LE(trim.bloomed(5), s.sparkleHigh);
    }
    at(0.9);  // the frame after the end
    EXPECT_FALSE(trim.isAnimating());
    const int framesSeen = changes;
    at(2);
    EXPECT_EQ(changes, framesSeen);  // no frames once the entrance is over
    EXPECT_EQ(queue.pendingCount(), 0);
}

TEST_F(IslandTrimLayerTest, withoutAnimationEverythingIsDrawnAtOnce) {
    trim.show(vineLayout(), "k", kOutline, palette(), false, 0);
    EXPECT_EQ(trim.grown(), 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(trim.bloomed(i), 1);
    EXPECT_FALSE(trim.isAnimating());

    // Drawn: the vine's pixels where it runs (window coordinates, origin bottom left).
    QImage image(724, 363, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setTransform(IslandCoordinates::flip(363));
    trim.paint(painter);
    painter.end();
    EXPECT_GT(qAlpha(image.pixel(375, 363 - 236 - 1)), 100);
    EXPECT_EQ(qAlpha(image.pixel(375, 100)), 0);
}

TEST_F(IslandTrimLayerTest, eachShapeGoesToItsOwnLayer) {
    trim.show(vineLayout(), "k", kOutline, palette(), false, 0);
    const IslandTrimLayer::Shapes& shapes = trim.shapes();
    EXPECT_FALSE(shapes.vine.isEmpty());
    EXPECT_EQ(shapes.vineLines.size(), 1u);  // a single point is no line
    EXPECT_FALSE(shapes.leaves.isEmpty());
    EXPECT_TRUE(shapes.petals[0].isEmpty());
    EXPECT_FALSE(shapes.petals[1].isEmpty());  // the flower is of tone 1
    EXPECT_TRUE(shapes.petals[2].isEmpty());
    EXPECT_FALSE(shapes.hearts.isEmpty());
    EXPECT_FALSE(shapes.sparkles.isEmpty());
    EXPECT_TRUE(shapes.neon.isEmpty());

    // Only the outline: the neon line along the silhouette.
    TrimLayout neon;
    neon.outline = true;
    trim.show(neon, "neon", kOutline, palette(), false, 0);
    EXPECT_EQ(trim.shapes().neon, IslandCoordinates::painterPath(kOutline));
    EXPECT_TRUE(trim.shapes().vine.isEmpty());

    // Outline points win over the outline.
    TrimLayout points = vineLayout();
    points.outlinePoints = std::vector<Point>{{0, 0}, {10, 0}, {10, 10}};
    trim.show(points, "points", kOutline, palette(), false, 0);
    EXPECT_EQ(trim.shapes().neon.elementCount(), 3);
}

TEST_F(IslandTrimLayerTest, anEmptyLayoutOrAHideLeavesNothingShown) {
    trim.show(vineLayout(), "k", kOutline, palette(), false, 0);
    TrimLayout onlyPoints;
    onlyPoints.outlinePoints = std::vector<Point>{{0, 0}, {10, 0}};  // counts as empty
    trim.show(onlyPoints, "empty", kOutline, palette(), true, 0.18);
    EXPECT_FALSE(trim.shownKey());
    EXPECT_EQ(trim.opacity(), 0);
    EXPECT_FALSE(trim.isAnimating());

    // Hiding what is not shown does nothing.
    changes = 0;
    trim.hide(true);
    EXPECT_FALSE(trim.isAnimating());
    EXPECT_EQ(changes, 0);

    trim.show(vineLayout(), "k", kOutline, palette(), false, 0);
    trim.hide(true);
    EXPECT_FALSE(trim.shownKey());
    at(0.06);
    EXPECT_NEAR(trim.opacity(), 0.5, 0.01);
    at(0.2);
    EXPECT_EQ(trim.opacity(), 0);
    // After a hide, the same key draws again.
    const int64_t builds = trim.buildCount();
    trim.show(vineLayout(), "k", kOutline, palette(), false, 0);
    EXPECT_EQ(trim.buildCount(), builds + 1);
    EXPECT_EQ(trim.opacity(), 1);
}

TEST(IslandTrimLayerColours, convertToHueSaturationAndBrightness) {
    struct Case {
        const char* name;
        QColor color;
        double h, s, b;
    };
    const Case cases[] = {
        {"red", QColor::fromRgbF(1, 0, 0), 0, 1, 1},
        {"the accent", DesignTokens::Palette::accent, 36.0 / 360, 0.7, 1},
        {"a grey has hue 0", QColor::fromRgbF(0.5f, 0.5f, 0.5f), 0, 0, 0.5},
        {"no colour: the system orange", QColor(), 0.0973, 1, 1},
        {"transparent keeps its colour, alpha 1", QColor::fromRgbF(0, 0, 1, 0.2f), 240.0 / 360, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HSB hsb = IslandTrimLayer::hsb(c.color);
        EXPECT_NEAR(hsb.h(), c.h, 0.01);
        EXPECT_NEAR(hsb.s(), c.s, 0.01);
        EXPECT_NEAR(hsb.b(), c.b, 0.01);
        EXPECT_EQ(hsb.a(), 1);
        EXPECT_LT(hsb.h(), 1);
    }

    FakeUserDefaults defaults;
    const SettingsStore settings(defaults, std::filesystem::temp_directory_path() / "korvid-no-support-folder");
    const TrimPalette standard = IslandTrimLayer::palette(IslandTrimStyle::neon, settings);
    EXPECT_EQ(standard, TrimPalette::make(TrimColor::standard, IslandTrimStyle::neon,
                                          IslandTrimLayer::hsb(DesignTokens::Palette::accent), std::nullopt));
}

}  // namespace
