#include "IslandCore/Island/IslandLayout.h"
#include "IslandCore/Island/NotchGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using P = IslandPresentation;
using S = SectionSizeClass;

// A notch 112 x 32 on a 1512 x 982 screen at scale 2.
NotchMetrics notchScreen() { return NotchGeometry::metrics(Rect(0, 0, 1512, 982), 32, 700.0, 700.0, 37, 2, true); }

NotchMetrics withNotch(double width, double height, double scale = 2, double topInset = 0) {
    NotchMetrics m;
    m.screenFrame = Rect(0, 0, 1512, 982);
    m.notchRect = Rect(756 - width / 2, 982 - height, width, height);
    m.backingScale = scale;
    m.topInset = topInset;
    return m;
}

}  // namespace

TEST(IslandLayout, presetsAndCustomFactors) {
    struct Case {
        const char* name;
        IslandSizePreset preset;
        double customWidth, customHeight;
        double widthScale, heightScale;
    };
    const Case cases[] = {
        {"small ignores custom factors", IslandSizePreset::small, 1.3, 1.3, 0.9, 0.88},
        {"medium", IslandSizePreset::medium, 0.5, 2.0, 1.0, 1.0},
        {"large", IslandSizePreset::large, 1.0, 1.0, 1.15, 1.15},
        {"custom clamped", IslandSizePreset::custom, 0.5, 2.0, 0.85, 1.4},
        {"custom kept", IslandSizePreset::custom, 1.2, 0.9, 1.2, 0.9},
        {"custom at the bounds", IslandSizePreset::custom, 0.85, 1.4, 0.85, 1.4},
        {"custom not a number", IslandSizePreset::custom, NAN, INFINITY, 1.0, 1.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IslandLayout layout;
        layout.apply(c.preset, c.customWidth, c.customHeight);
        EXPECT_EQ(layout.widthScale, c.widthScale);
        EXPECT_EQ(layout.heightScale, c.heightScale);
    }
    EXPECT_EQ(islandSizeScale(IslandSizePreset::custom), std::nullopt);
    EXPECT_EQ(islandSizeScale(IslandSizePreset::small), (IslandSizeScale{0.9, 0.88}));
    EXPECT_EQ(toString(IslandSizePreset::custom), "custom");
    EXPECT_EQ(islandSizePresetFromString("Large"), std::nullopt);
}

TEST(IslandLayout, silhouetteSizes) {
    struct Case {
        const char* name;
        IslandSizePreset preset;
        P presentation;
        S sizeClass;
        double notchWidth;
        double extra;
        Size expected;
    };
    // Notch height is 32 throughout.
    const Case cases[] = {
        {"hidden", IslandSizePreset::medium, P::hidden, S::regular, 112, 50, {112, 0}},
        {"compact with wings", IslandSizePreset::medium, P::compact, S::regular, 112, 50, {162, 32}},
        {"compact, negative wings", IslandSizePreset::medium, P::compact, S::large, 112, -30, {112, 32}},
        {"expanded", IslandSizePreset::medium, P::expanded, S::regular, 112, 0, {440, 136}},
        {"full regular", IslandSizePreset::medium, P::full, S::regular, 112, 0, {480, 204}},
        {"full wide", IslandSizePreset::medium, P::full, S::wide, 112, 0, {600, 232}},
        {"full large", IslandSizePreset::medium, P::full, S::large, 112, 0, {600, 282}},
        {"notch wider than the expanded width", IslandSizePreset::medium, P::expanded, S::regular, 500, 0, {500, 136}},
        {"notch wider than the full width", IslandSizePreset::medium, P::full, S::wide, 700, 0, {700, 232}},
        // small: 104 x 0.88 = 91.52 -> 92; 172 x 0.88 = 151.36 -> 151
        {"small expanded", IslandSizePreset::small, P::expanded, S::regular, 112, 0, {std::round(440 * 0.9), 32 + 92}},
        {"small full regular", IslandSizePreset::small, P::full, S::regular, 112, 0, {std::round(480 * 0.9), 32 + 151}},
        // large: 250 x 1.15 is 287.5 in doubles and rounds half away from zero to 288
        {"large full large", IslandSizePreset::large, P::full, S::large, 112, 0, {std::round(600 * 1.15), 32 + 288}},
        {"large full wide", IslandSizePreset::large, P::full, S::wide, 112, 0, {std::round(600 * 1.15), 32 + 230}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IslandLayout layout;
        layout.apply(c.preset, 1, 1);
        EXPECT_EQ(layout.silhouetteSize(c.presentation, withNotch(c.notchWidth, 32), c.extra, c.sizeClass), c.expected);
    }
}

TEST(IslandLayout, radii) {
    struct Case {
        P presentation;
        bool pill;
        IslandLayout::Radii expected;
    };
    const Case cases[] = {
        {P::hidden, false, {6, 10}},   {P::compact, false, {6, 10}},    {P::expanded, false, {14, 26}},
        {P::full, false, {14, 32}},    {P::hidden, true, {1000, 1000}}, {P::compact, true, {1000, 1000}},
        {P::expanded, true, {20, 26}}, {P::full, true, {20, 32}},
    };
    const IslandLayout layout;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(toString(c.presentation)) + (c.pill ? " pill" : ""));
        EXPECT_EQ(layout.radii(c.presentation, c.pill), c.expected);
    }
}

TEST(IslandLayout, canvasHoldsTheLargestIslandAndItsSatellites) {
    IslandLayout layout;
    const NotchMetrics m = notchScreen();
    EXPECT_EQ(layout.canvasSize(m), (Size{724, 32 + 340}));

    // A pill's top inset adds to the height; a notch wider than 600 sets the width.
    EXPECT_EQ(layout.canvasSize(withNotch(650, 20, 2, 3)), (Size{650 + 124, 3 + 20 + 340}));

    // Scales and satellite rows enter the arithmetic.
    layout.apply(IslandSizePreset::large, 1, 1);
    layout.satellites.maxRows = 3;
    const double fullWidth = std::round(600 * 1.15);
    const double fullHeight = std::round(250 * 1.15);
    EXPECT_EQ(layout.canvasSize(m), (Size{fullWidth + 124, 24 + 8 + 24 * 3 + 6 * 2 + 4 + 32 + fullHeight}));
    layout.satellites.maxRows = 0;  // counts as one row
    EXPECT_EQ(layout.canvasSize(m).height, 24 + 8 + 24 + 4 + 32 + fullHeight);
}

TEST(IslandLayout, windowFrameHangsFromTheTopCentredOnTheNotch) {
    const IslandLayout layout;
    EXPECT_EQ(layout.windowFrame(notchScreen()), Rect(756 - 362, 982 - 372, 724, 372));

    // An off-centre notch at x = 100.3, 111 wide: midX = 155.8, x = 155.8 - 362 = -206.2.
    struct Case {
        double scale;
        Rect expected;
    };
    const Case cases[] = {
        {0, Rect(-206, 610, 724, 372)},  // whole points
        {1, Rect(-206, 610, 724, 372)},
        {2, Rect(-206, 610, 724, 372)},  // -412.4 -> -412 -> -206
        // -618.6 -> -619 and 1553.4 -> 1553, in thirds of a point
        {3, Rect(-619.0 / 3, 610, 1553.0 / 3 - -619.0 / 3, 372)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        NotchMetrics m = notchScreen();
        m.notchRect = Rect(100.3, 950, 111, 32);
        m.backingScale = c.scale;
        EXPECT_EQ(layout.windowFrame(m), c.expected);
    }
}

TEST(IslandLayout, silhouetteRectIsCentredBelowTheTopInset) {
    struct Case {
        Size size;
        Size canvas;
        double scale;
        double topInset;
        Rect expected;
    };
    const Case cases[] = {
        {{440, 136}, {724, 372}, 2, 0, Rect(142, 236, 440, 136)},
        {{160, 20}, {724, 375}, 2, 3, Rect(282, 352, 160, 20)},
        // odd difference: at scale 1 the left edge 0.5 rounds to 1, the right edge 101.5 to 102
        {{101, 10}, {102, 50}, 1, 0, Rect(1, 40, 101, 10)},
        {{101, 10}, {102, 50}, 2, 0, Rect(0.5, 40, 101, 10)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IslandLayout::silhouetteRect(c.size, c.canvas, c.scale, c.topInset), c.expected)
            << c.size.width << " in " << c.canvas.width << " at " << c.scale;
}

TEST(IslandLayout, defaults) {
    const IslandLayout layout;
    EXPECT_EQ(layout.satellites, SatelliteLayout{});
    EXPECT_EQ(layout.satellites.size, 24);
    EXPECT_EQ(layout.satellites.maxRows, 2);
    EXPECT_EQ(layout.pillOpenTopRadius, 20);
    EXPECT_EQ(layout.fullWidth, 600);
}
