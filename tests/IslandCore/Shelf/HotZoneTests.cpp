#include "IslandCore/Shelf/DwellTracker.h"
#include "IslandCore/Shelf/HotZoneSupport.h"
#include "IslandCore/Shelf/ShakeDetector.h"

#include <gtest/gtest.h>

namespace {

Date t(double s) { return Date::fromSecondsSince1970(s); }

TEST(HotZoneTests, CornerSquares) {
    const Rect screen(0, 0, 1440, 900);
    const struct {
        ScreenCorner corner;
        double size;
        std::optional<Rect> expected;
    } cases[] = {
        {ScreenCorner::off, 10, std::nullopt},
        {ScreenCorner::topRight, 10, Rect(1430, 890, 10, 10)},
        {ScreenCorner::bottomLeft, 10, Rect(0, 0, 10, 10)},
        {ScreenCorner::topLeft, 0, Rect(0, 899, 1, 1)},
        {ScreenCorner::bottomRight, -5, Rect(1439, 0, 1, 1)},
        {ScreenCorner::bottomLeft, 0.5, Rect(0, 0, 1, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HotZoneSupport::zone(c.corner, screen, c.size), c.expected) << toString(c.corner) << " " << c.size;
}

TEST(HotZoneTests, PanelPlacement) {
    const Rect visible(0, 40, 1440, 835);
    const Size panel{300, 200};
    EXPECT_EQ(HotZoneSupport::panelOrigin(ScreenCorner::off, visible, panel, 12),
              HotZoneSupport::panelOrigin(ScreenCorner::bottomLeft, visible, panel, 12));
    EXPECT_EQ(HotZoneSupport::panelOrigin(ScreenCorner::bottomLeft, visible, panel, 12), (Point{12, 52}));
    EXPECT_EQ(HotZoneSupport::panelOrigin(ScreenCorner::topRight, visible, panel, 12), (Point{1128, 663}));

    EXPECT_EQ(HotZoneSupport::clampedFrame({10, 500}, {200, 100}, Rect(0, 0, 1440, 900)), Rect(0, 450, 200, 100));
    EXPECT_EQ(HotZoneSupport::clampedFrame({150, 50}, {420, 50}, Rect(0, 0, 300, 100)).origin.x, -120)
        << "a frame wider than the bounds ends flush right";
    EXPECT_EQ(HotZoneSupport::clampedFrame({1430, 890}, {200, 100}, Rect(0, 0, 1440, 900)), Rect(1240, 800, 200, 100));
}

TEST(HotZoneTests, DwellFiresOncePerStay) {
    DwellTracker dwell(0.15);
    EXPECT_FALSE(dwell.update(true, t(0)));
    EXPECT_FALSE(dwell.update(true, t(0.1)));
    EXPECT_NEAR(*dwell.remaining(t(0.1)), 0.05, 1e-9);
    EXPECT_TRUE(dwell.update(true, t(0.15)));
    EXPECT_FALSE(dwell.update(true, t(0.5)));
    EXPECT_EQ(dwell.remaining(t(0.5)), std::nullopt);
    EXPECT_FALSE(dwell.update(false, t(0.6)));
    EXPECT_EQ(dwell.remaining(t(0.6)), std::nullopt);
    EXPECT_FALSE(dwell.update(true, t(0.75)));
    EXPECT_FALSE(dwell.update(true, t(0.85)));
    EXPECT_TRUE(dwell.update(true, t(0.9))) << "a new stay fires 0.15 s after its entry";

    DwellTracker instant(0);
    EXPECT_TRUE(instant.update(true, t(5)));
}

TEST(HotZoneTests, ShakeDetection) {
    auto feed = [](std::vector<double> xs, double span) {
        ShakeDetector shake(28, 0.7, 4);
        std::vector<bool> fired;
        for (size_t i = 0; i < xs.size(); ++i)
            fired.push_back(shake.add(xs[i], t(span * static_cast<double>(i) / static_cast<double>(xs.size() - 1))));
        return std::make_pair(fired, shake);
    };
    auto [fired, shake] = feed({0, 30, 0, 30, 0, 30}, 0.5);
    EXPECT_EQ(fired, (std::vector<bool>{false, false, false, false, false, true}));
    EXPECT_FALSE(shake.extreme);
    EXPECT_EQ(shake.direction, 0);
    EXPECT_TRUE(shake.reversals.empty());

    EXPECT_EQ(feed({0, 30, 0, 30, 0, 30}, 2.0).first, std::vector<bool>(6, false)) << "too slow";
    EXPECT_EQ(feed({0, 20, 0, 20, 0, 20, 0, 20}, 0.5).first, std::vector<bool>(8, false)) << "too small";

    // times exact in binary, so "exactly the window old" is exact
    ShakeDetector edge(28, 0.5, 4);
    edge.add(0, t(0));
    edge.add(30, t(0.125));
    edge.add(0, t(0.25));  // reversal 1, exactly 0.5 s before the last sample
    edge.add(30, t(0.375));
    edge.add(0, t(0.5));
    EXPECT_TRUE(edge.add(30, t(0.75))) << "a reversal exactly the window old still counts";
}

}  // namespace
