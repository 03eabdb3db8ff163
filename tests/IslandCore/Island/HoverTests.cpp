#include "IslandCore/Island/HoverSupport.h"
#include "IslandCore/Island/StickyHoverRegion.h"

#include <gtest/gtest.h>

#include <optional>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace HoverTests {

namespace {

using P = IslandPresentation;
using A = HoverAction;

// A compact silhouette 200 x 32 hanging from the top of a screen whose top is at y = 982.
const Rect kSilhouette(656, 950, 200, 32);
constexpr double kScreenTop = 982;

Date at(double seconds) { return Date::fromSecondsSince1970(5000 + seconds); }

}  // namespace

TEST(HoverSupport, compactRegionAroundTheSilhouette) {
    const Rect region = HoverSupport::activeRegion(kSilhouette, P::compact, kScreenTop, 6);
    EXPECT_EQ(region, Rect(650, 944, 212, kScreenTop - 944 + 1));

    struct Case {
        const char* name;
        Point p;
        bool inside;
    };
    const Case cases[] = {
        {"5 left, 3 below", {651, 947}, true},
        {"7 left", {649, 960}, false},
        {"7 below", {700, 943}, false},
        {"5 right", {861, 960}, true},
        {"7 right", {863, 960}, false},
        {"exactly slop left (edge belongs)", {650, 960}, true},
        {"exactly slop right (edge does not)", {862, 960}, false},
        {"in the menu bar band on the top row", {700, kScreenTop + 0.5}, true},
        {"above the screen", {700, kScreenTop + 1}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(region.contains(c.p), c.inside) << c.name;
}

TEST(HoverSupport, openAndHiddenRegions) {
    for (P open : {P::expanded, P::full}) {
        const Rect silhouette(500, 700, 440, 282);
        const Rect region = HoverSupport::activeRegion(silhouette, open, kScreenTop, 6);
        EXPECT_EQ(region, Rect(498, 698, 444, kScreenTop - 698 + 1));
        EXPECT_TRUE(region.contains({498, 698}));
        EXPECT_FALSE(region.contains({497.9, 800}));
        EXPECT_TRUE(region.contains({700, kScreenTop}));  // menu bar band
    }
    const Rect hidden = HoverSupport::activeRegion(kSilhouette, P::hidden, kScreenTop, 6);
    EXPECT_TRUE(hidden.isNull());
    EXPECT_FALSE(hidden.contains({700, 960}));
    EXPECT_TRUE(HoverSupport::activeRegion(Rect::null(), P::compact, kScreenTop, 6).isNull());
}

TEST(HoverSupport, timerActions) {
    const std::optional<HoverPending> none;
    const auto open = std::optional(HoverPending::open);
    const auto close = std::optional(HoverPending::close);
    struct Case {
        P presentation;
        bool pinned;
        bool inside;
        std::optional<HoverPending> pending;
        A expected;
    };
    const Case cases[] = {
        {P::hidden, false, true, none, A::none},
        {P::hidden, true, false, open, A::cancelPending},
        {P::hidden, false, true, close, A::cancelPending},
        {P::compact, false, true, none, A::scheduleOpen},
        {P::compact, true, true, none, A::scheduleOpen},  // pin ignored
        {P::compact, false, true, open, A::none},
        {P::compact, false, true, close, A::scheduleOpen},
        {P::compact, false, false, none, A::none},
        {P::compact, false, false, open, A::cancelPending},
        {P::compact, false, false, close, A::none},
        {P::full, true, true, none, A::none},
        {P::full, true, false, open, A::cancelPending},
        {P::full, true, false, close, A::cancelPending},
        {P::expanded, true, true, close, A::cancelPending},
        {P::expanded, false, true, none, A::none},
        {P::expanded, false, true, open, A::none},
        {P::full, false, true, close, A::cancelPending},
        {P::full, false, false, none, A::scheduleClose},
        {P::expanded, false, false, open, A::scheduleClose},
        {P::full, false, false, close, A::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HoverSupport::action(c.inside, c.presentation, c.pending, c.pinned), c.expected)
            << toString(c.presentation) << (c.pinned ? " pinned" : "") << (c.inside ? " inside" : " outside")
            << " pending " << (c.pending ? static_cast<int>(*c.pending) : -1);
    }
}

TEST(StickyHoverRegion, holdKeepsOnlyRealRectangles) {
    StickyHoverRegion region;
    region.hold({Rect::null(), Rect(0, 0, 0, 10), Rect(0, 0, 10, 0)}, at(1));
    EXPECT_FALSE(region.isHolding());
    EXPECT_EQ(region.expiresAt, std::nullopt);

    region.hold({Rect::null(), Rect(0, 0, 10, 10), Rect(20, 0, 5, 5)}, at(1));
    EXPECT_EQ(region.areas, (std::vector<Rect>{Rect(0, 0, 10, 10), Rect(20, 0, 5, 5)}));
    EXPECT_EQ(region.expiresAt, at(1));

    region.clear();
    EXPECT_EQ(region, StickyHoverRegion());
}

TEST(StickyHoverRegion, update) {
    const Rect held(0, 0, 100, 100);
    const Date until = at(1.2);
    struct Case {
        const char* name;
        Point mouse;
        bool insideCurrent;
        Date now;
        bool counts;
        bool stillHolding;
    };
    const Case cases[] = {
        {"inside the current footprint takes over", {500, 500}, true, at(0), true, false},
        {"inside a held area before expiry", {50, 50}, false, at(1), true, true},
        {"at exactly the expiry the hold has ended", {50, 50}, false, until, false, false},
        {"after expiry", {50, 50}, false, at(2), false, false},
        {"outside every held area", {150, 50}, false, at(0), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StickyHoverRegion region;
        region.hold({held}, until);
        EXPECT_EQ(region.update(c.mouse, c.insideCurrent, c.now), c.counts);
        EXPECT_EQ(region.isHolding(), c.stillHolding);
        EXPECT_EQ(region.expiresAt.has_value(), c.stillHolding);
    }

    // One excursion out of the old shape ends the hold for good.
    StickyHoverRegion region;
    region.hold({held}, until);
    EXPECT_FALSE(region.update({150, 50}, false, at(0)));
    EXPECT_FALSE(region.update({50, 50}, false, at(0.1)));
}

}  // namespace HoverTests
