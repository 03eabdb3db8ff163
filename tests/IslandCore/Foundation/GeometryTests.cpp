#include "IslandCore/Foundation/Geometry.h"

#include <gtest/gtest.h>

TEST(Rect, nullAndEmpty) {
    struct Case {
        const char* name;
        Rect rect;
        bool isNull, isEmpty;
    };
    const Case cases[] = {
        {"null", Rect::null(), true, true},
        {"zero", Rect(), false, true},
        {"zero width", Rect(1, 1, 0, 5), false, true},
        {"zero height", Rect(1, 1, 5, 0), false, true},
        {"ordinary", Rect(1, 1, 5, 5), false, false},
        {"negative size", Rect(1, 1, -5, -5), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rect.isNull(), c.isNull);
        EXPECT_EQ(c.rect.isEmpty(), c.isEmpty);
        // An empty or null rectangle contains nothing, not even its own origin.
        if (c.isEmpty) {
            EXPECT_FALSE(c.rect.contains(c.rect.origin));
        }
    }
    EXPECT_EQ(Rect::null(), Rect::null());
    EXPECT_NE(Rect::null(), Rect());
}

TEST(Rect, standardizedEdgesAndEquality) {
    const Rect flipped(10, 20, -4, -6);
    EXPECT_EQ(flipped.minX(), 6);
    EXPECT_EQ(flipped.maxX(), 10);
    EXPECT_EQ(flipped.minY(), 14);
    EXPECT_EQ(flipped.maxY(), 20);
    EXPECT_EQ(flipped.midX(), 8);
    EXPECT_EQ(flipped.midY(), 17);
    EXPECT_EQ(flipped.width(), 4);
    EXPECT_EQ(flipped.height(), 6);
    EXPECT_EQ(flipped, Rect(6, 14, 4, 6));  // the same area
    EXPECT_NE(flipped, Rect(6, 14, 4, 7));
}

TEST(Rect, containmentIsHalfOpen) {
    const Rect r(0, 0, 10, 10);
    struct Case {
        Point p;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0}, true},   {{9.999, 9.999}, true}, {{10, 5}, false},
        {{5, 10}, false}, {{-0.001, 5}, false},   {{5, 5}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(r.contains(c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_TRUE(Rect(10, 10, -10, -10).contains({0, 0}));
    EXPECT_FALSE(Rect(10, 10, -10, -10).contains({10, 10}));
}

TEST(Rect, insetting) {
    struct Case {
        const char* name;
        Rect rect;
        double dx, dy;
        Rect expected;
    };
    const Case cases[] = {
        {"shrink", Rect(0, 0, 10, 20), 2, 3, Rect(2, 3, 6, 14)},
        {"grow", Rect(0, 0, 10, 20), -2, -2, Rect(-2, -2, 14, 24)},
        {"to zero width stays a rectangle", Rect(0, 0, 10, 20), 5, 0, Rect(5, 0, 0, 20)},
        {"past zero is null", Rect(0, 0, 10, 20), 6, 0, Rect::null()},
        {"flipped input is standardized first", Rect(10, 20, -10, -20), 1, 1, Rect(1, 1, 8, 18)},
        {"null stays null", Rect::null(), -5, -5, Rect::null()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect inset = c.rect.insetBy(c.dx, c.dy);
        EXPECT_EQ(inset, c.expected);
        EXPECT_EQ(inset.isNull(), c.expected.isNull());
    }
}
