#include "IslandCore/Island/ScrollGestureRecognizer.h"
#include "IslandCore/Island/ScrollGestureSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using G = ScrollGestureRecognizer::Gesture;

struct Delta {
    double dx, dy;
};

// Feeds one swipe; returns the result of every event.
std::vector<std::optional<G>> feed(const std::vector<Delta>& deltas, bool natural, double threshold = 40) {
    ScrollGestureRecognizer r(threshold);
    r.begin();
    std::vector<std::optional<G>> out;
    for (const Delta& d : deltas) out.push_back(r.add(d.dx, d.dy, natural));
    return out;
}

}  // namespace

TEST(ScrollGestureRecognizer, swipes) {
    const std::optional<G> no;
    struct Case {
        const char* name;
        std::vector<Delta> deltas;
        bool natural;
        std::vector<std::optional<G>> expected;
    };
    const Case cases[] = {
        {"natural, left swipe pages next on the third event",
         {{-15, 0}, {-15, 0}, {-15, 0}, {-15, 0}},
         true,
         {no, no, G::pageNext, no}},
        {"classic, the same deltas page previous", {{-15, 0}, {-15, 0}, {-15, 0}}, false, {no, no, G::pagePrevious}},
        {"natural, down", {{0, 20}, {0, 20}}, true, {no, G::swipeDown}},
        {"classic, down deltas swipe up", {{0, 20}, {0, 20}}, false, {no, G::swipeUp}},
        {"exactly at the threshold fires", {{0, -40}}, true, {G::swipeUp}},
        {"a positive horizontal sum pages previous", {{40, 0}}, true, {G::pagePrevious}},
        {"small mixed deltas do nothing", {{3, -2}, {-2, 3}, {4, 1}, {-1, -4}}, true, {no, no, no, no}},
        {"dominance must be strict: 45 vs 1.5 x 30", {{30, 25}, {15, 5}}, true, {no, no}},
        {"diagonal never fires", {{30, 30}, {30, 30}, {30, 30}}, true, {no, no, no}},
        {"a mouse-wheel notch of 4 x 12 fires at once", {{0, 4 * 12}}, false, {G::swipeUp}},
    };
    for (const Case& c : cases) EXPECT_EQ(feed(c.deltas, c.natural), c.expected) << c.name;
}

TEST(ScrollGestureRecognizer, oneGesturePerSwipeUntilBegin) {
    ScrollGestureRecognizer r(40);
    EXPECT_EQ(r.add(-50, 0, true), G::pageNext);
    EXPECT_TRUE(r.fired);
    EXPECT_EQ(r.add(0, 100, true), std::nullopt);
    r.begin();
    EXPECT_EQ(r.accumulated, Vector{});
    EXPECT_FALSE(r.fired);
    EXPECT_EQ(r.add(0, 100, true), G::swipeDown);
}

TEST(ScrollGestureSupport, whichSwipesDriveTheIsland) {
    using P = IslandPresentation;
    struct Case {
        P presentation;
        double yFromTop;
        bool expected;
    };
    const Case cases[] = {
        {P::hidden, 0, false},      {P::compact, 500, true}, {P::expanded, 38, true},
        {P::expanded, 38.5, false}, {P::full, 0, true},      {P::full, 200, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollGestureSupport::isIslandGesture(c.presentation, c.yFromTop, 38), c.expected)
            << toString(c.presentation) << " at " << c.yFromTop;
}
