#include "IslandCore/Island/NotchGeometry.h"
#include "IslandCore/Island/SilhouettePath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {
const Rect kScreen(0, 0, 1512, 982);
}

TEST(NotchGeometry, screens) {
    struct Case {
        const char* name;
        double safeAreaTop;
        std::optional<double> left, right;
        double menuBar;
        bool pillStyle;
        Rect notch;
        bool hardware, pill;
        double topInset;
    };
    const Case cases[] = {
        {"hardware notch", 32, 700, 700, 37, true, Rect(700, 950, 112, 32), true, false, 0},
        {"inset but no auxiliary areas", 32, std::nullopt, std::nullopt, 24, true, Rect(676, 959, 160, 20), false, true,
         3},
        {"one auxiliary area zero wide", 32, 0, 700, 24, false, Rect(666, 958, 180, 24), false, false, 0},
        {"auxiliary areas fill the width", 32, 756, 756, 24, false, Rect(666, 958, 180, 24), false, false, 0},
        {"pill under a 24 menu bar", 0, std::nullopt, std::nullopt, 24, true, Rect(676, 959, 160, 20), false, true, 3},
        {"pill under a 37 menu bar", 0, std::nullopt, std::nullopt, 37, true, Rect(676, 948, 160, 31), false, true, 3},
        {"virtual notch, short menu bar", 0, std::nullopt, std::nullopt, 20, false, Rect(666, 958, 180, 24), false,
         false, 0},
        {"virtual notch follows a tall menu bar", 0, std::nullopt, std::nullopt, 37, false, Rect(666, 945, 180, 37),
         false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NotchMetrics m =
            NotchGeometry::metrics(kScreen, c.safeAreaTop, c.left, c.right, c.menuBar, 2, c.pillStyle);
        EXPECT_EQ(m.notchRect, c.notch);
        EXPECT_EQ(m.hasHardwareNotch, c.hardware);
        EXPECT_EQ(m.pill, c.pill);
        EXPECT_EQ(m.topInset, c.topInset);
        EXPECT_EQ(m.screenFrame, kScreen);
        EXPECT_EQ(m.backingScale, 2);
    }
}

TEST(NotchGeometry, backingScaleBelowOneCountsAsOne) {
    // A screen at an odd position: the pill's edges fall between pixels.
    const Rect screen(0.3, 0, 1001, 700);
    for (double scale : {0.0, -1.0, std::nan(""), 1.0}) {
        SCOPED_TRACE(scale);
        const NotchMetrics m = NotchGeometry::metrics(screen, 0, std::nullopt, std::nullopt, 24, scale, true);
        EXPECT_EQ(m.backingScale, 1);
        // midX = 500.8; left edge 420.8 rounds to 421, right edge 580.8 to 581.
        EXPECT_EQ(m.notchRect, Rect(421, 677, 160, 20));
    }
}

TEST(NotchGeometry, pixelAlignmentRoundsEachEdgeHalvesAwayFromZero) {
    struct Case {
        Rect in;
        double scale;
        Rect out;
    };
    const Case cases[] = {
        {Rect(10.5, 20.5, 100, 50), 1, Rect(11, 21, 100, 50)},
        {Rect(-10.5, -20.5, 10, 10), 1, Rect(-11, -21, 10, 10)},  // right edge -0.5 -> -1
        {Rect(10.2, 0.3, 10.2, 10), 1, Rect(10, 0, 10, 10)},  // right 20.4 -> 20
        {Rect(10.3, 0.25, 10, 10), 2, Rect(10.5, 0.5, 10, 10)},  // 20.6 -> 21, 0.5 -> 1
        {Rect(10.25, 0, 10, 10), 2, Rect(10.5, 0, 10, 10)},  // 20.5 -> 21 (away from zero)
        {Rect(1.1, 2.2, 3.3, 4.4), 0, Rect(1, 2, 3, 5)},  // scale 0 -> whole points
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NotchGeometry::pixelAligned(c.in, c.scale), c.out)
            << c.in.minX() << "," << c.in.minY() << " scale " << c.scale;
    }
    EXPECT_TRUE(NotchGeometry::pixelAligned(Rect::null(), 2).isNull());
}

namespace {

Point endPoint(const Path::Element& e) { return e.type == Path::ElementType::quadCurveTo ? e.points[1] : e.points[0]; }

}  // namespace

TEST(SilhouettePath, notchOutlineFlaresAndPillOutlineIsConvex) {
    const Rect rect(100, 50, 200, 40);  // top edge at y = 90
    const Path notch = SilhouettePath::make(rect, 6, 10, false);
    ASSERT_EQ(SilhouettePath::elementCount(notch), 9);

    using T = Path::ElementType;
    const T kinds[] = {T::moveTo,      T::quadCurveTo, T::lineTo,      T::quadCurveTo, T::lineTo,
                       T::quadCurveTo, T::lineTo,      T::quadCurveTo, T::closeSubpath};
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(notch.elements[i].type, kinds[i]) << i;

    EXPECT_EQ(endPoint(notch.elements[0]), (Point{94, 90}));  // t left of the rectangle
    EXPECT_EQ(notch.elements[1].points[0], (Point{100, 90}));  // control at the top-left corner
    EXPECT_EQ(endPoint(notch.elements[1]), (Point{100, 84}));
    EXPECT_EQ(endPoint(notch.elements[2]), (Point{100, 60}));
    EXPECT_EQ(endPoint(notch.elements[3]), (Point{110, 50}));
    EXPECT_EQ(endPoint(notch.elements[4]), (Point{290, 50}));
    EXPECT_EQ(endPoint(notch.elements[5]), (Point{300, 60}));
    EXPECT_EQ(endPoint(notch.elements[6]), (Point{300, 84}));
    EXPECT_EQ(endPoint(notch.elements[7]), (Point{306, 90}));  // t right of the rectangle

    const Path pill = SilhouettePath::make(rect, 1000, 1000, true);
    ASSERT_EQ(SilhouettePath::elementCount(pill), 9);
    // Radii shrink to half the height: a capsule with zero-length sides.
    EXPECT_EQ(endPoint(pill.elements[0]), (Point{120, 90}));
    EXPECT_EQ(endPoint(pill.elements[1]), (Point{100, 70}));
    EXPECT_EQ(endPoint(pill.elements[2]), (Point{100, 70}));
    EXPECT_EQ(endPoint(pill.elements[3]), (Point{120, 50}));
    EXPECT_EQ(endPoint(pill.elements[7]), (Point{280, 90}));
}

TEST(SilhouettePath, radiusLimits) {
    struct Case {
        const char* name;
        Rect rect;
        double top, bottom;
        bool convex;
        Point start;  // first point: (left - d, top)
        Point leftSideTop;  // end of the first curve: (left, top - t)
        Point bottomLeft;  // end of the second curve: (left + b, bottom)
    };
    const Case cases[] = {
        // Narrow and tall: a concave top keeps a radius wider than half the width.
        {"concave top limited by height only", Rect(0, 0, 10, 100), 30, 30, false, {-30, 100}, {0, 70}, {5, 0}},
        {"convex top limited by half the width", Rect(0, 0, 10, 100), 30, 30, true, {5, 100}, {0, 95}, {5, 0}},
        {"negative radii become zero", Rect(0, 0, 50, 20), -4, -4, false, {0, 20}, {0, 20}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Path p = SilhouettePath::make(c.rect, c.top, c.bottom, c.convex);
        ASSERT_EQ(SilhouettePath::elementCount(p), 9);
        EXPECT_EQ(endPoint(p.elements[0]), c.start);
        EXPECT_EQ(endPoint(p.elements[1]), c.leftSideTop);
        EXPECT_EQ(endPoint(p.elements[3]), c.bottomLeft);
    }
}

TEST(SilhouettePath, degenerateRectanglesCollapseToOnePoint) {
    for (const Rect& rect : {Rect(5, 7, 0, 0), Rect(5, 7, -20, -30)}) {
        const Path p = SilhouettePath::make(rect, 14, 26, false);
        ASSERT_EQ(SilhouettePath::elementCount(p), 9);
        const Point first = endPoint(p.elements[0]);
        for (std::size_t i = 0; i + 1 < p.elements.size(); ++i) {
            EXPECT_EQ(endPoint(p.elements[i]), first) << i;
            if (p.elements[i].type == Path::ElementType::quadCurveTo) {
                EXPECT_EQ(p.elements[i].points[0], first) << i;
            }
        }
        EXPECT_EQ(p.elements.back().type, Path::ElementType::closeSubpath);
    }
}
