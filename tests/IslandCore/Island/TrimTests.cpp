#include "IslandCore/Foundation/HSB.h"
#include "IslandCore/Foundation/SplitMix.h"
#include "IslandCore/Island/TrimColor.h"
#include "IslandCore/Island/TrimPalette.h"
#include "IslandCore/Island/TrimSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>
#include <optional>

namespace {

using Style = IslandTrimStyle;

const Rect kIsland(100, 200, 440, 140);  // lower rim at y = 200
constexpr uint64_t kSeed = 7;

TrimLayout layoutOf(Style style, bool full, bool pill, uint64_t seed = kSeed, Rect rect = kIsland) {
    return TrimSupport::layout(style, rect, full, pill, 26, 14, seed);
}

// The rim length the generator works with for a non-neon style.
double rimLength(bool full, bool pill, Rect rect = kIsland) {
    const double r = std::min({rect.width() / 2, rect.height() / 2, 26.0});
    const double rise = full ? (pill ? 0.75 : 0.45) * rect.height() : r + 6;
    const double run = full ? rect.width() : r + 34;
    return TrimSupport::edgePath(rect, r, rise, run).lengths.back();
}

std::size_t vinePoints(const TrimLayout& layout) {
    std::size_t n = 0;
    for (const auto& vine : layout.vines) n += vine.size();
    return n;
}

// A hue as the constructor stores it: the same wrap, so exact comparisons hold.
double wrapped(double h) { return std::fmod(std::fmod(h, 1.0) + 1.0, 1.0); }

}  // namespace

TEST(SplitMix, referenceSequence) {
    SplitMix rng(0);
    EXPECT_EQ(rng.next(), 0xe220a8397b1dcdafULL);
    EXPECT_EQ(rng.next(), 0x6e789e6aa1b965f4ULL);
    EXPECT_EQ(rng.next(), 0x06c45d188009454fULL);

    SplitMix a(kSeed), b(kSeed);
    for (int i = 0; i < 100; ++i) {
        const double u = a.unit();
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
        EXPECT_EQ(static_cast<double>(b.next() >> 11) * std::ldexp(1.0, -53), u);
    }
}

TEST(TrimSupport, edgePathSamplesTheLowerRim) {
    // r 10, rise 20, full run: sides at 20, 18 ... 12, two 11-sample corners, the lower edge every 2 points.
    const auto path = TrimSupport::edgePath(Rect(0, 0, 100, 40), 10, 20, 100);
    ASSERT_EQ(path.points.size(), 5u + 11 + 40 + 11 + 5);
    ASSERT_EQ(path.normals.size(), path.points.size());
    ASSERT_EQ(path.lengths.size(), path.points.size());
    EXPECT_EQ(path.points.front(), (Point{0, 20}));
    EXPECT_EQ(path.normals.front(), (Vector{-1, 0}));
    EXPECT_EQ(path.points[5], (Point{0, 10}));  // corner start
    EXPECT_EQ(path.normals[5], (Vector{-1, 0}));
    EXPECT_EQ(path.points[15], (Point{10, 0}));  // corner end
    EXPECT_EQ(path.normals[15], (Vector{0, -1}));
    EXPECT_EQ(path.points[16], (Point{10, 0}));  // lower edge starts where the corner ended
    EXPECT_EQ(path.normals[16], (Vector{0, -1}));
    EXPECT_EQ(path.points.back(), (Point{100, 18}));
    EXPECT_EQ(path.normals.back(), (Vector{1, 0}));
    EXPECT_EQ(path.lengths.front(), 0);
    EXPECT_TRUE(std::is_sorted(path.lengths.begin(), path.lengths.end()));
    // Corner normals are unit vectors.
    for (std::size_t i = 5; i < 16; ++i)
        EXPECT_NEAR(std::hypot(path.normals[i].dx, path.normals[i].dy), 1.0, 1e-12) << i;
}

TEST(TrimSupport, shortRunLeavesOutTheMiddleWithoutCountingIt) {
    const auto path = TrimSupport::edgePath(Rect(0, 0, 200, 40), 10, 16, 44);
    // Lower edge keeps x <= 44 and x >= 156.
    const auto at44 = std::find(path.points.begin(), path.points.end(), Point{44, 0});
    ASSERT_NE(at44, path.points.end());
    const auto i = static_cast<std::size_t>(at44 - path.points.begin());
    EXPECT_EQ(path.points[i + 1], (Point{156, 0}));
    EXPECT_EQ(path.lengths[i + 1], path.lengths[i]);
    EXPECT_EQ(std::count_if(path.points.begin(), path.points.end(),
                            [](Point p) { return p.y == 0 && p.x > 44 && p.x < 156; }),
              0);
}

TEST(TrimSupport, pointOnPathPicksSamplesWithoutInterpolation) {
    const auto path = TrimSupport::edgePath(Rect(0, 0, 100, 40), 10, 20, 100);
    struct Case {
        double fraction;
        Point expected;
    };
    const Case cases[] = {
        {0, path.points.front()}, {-1, path.points.front()}, {1, path.points.back()}, {2, path.points.back()}};
    for (const Case& c : cases) EXPECT_EQ(TrimSupport::point(path, c.fraction).first, c.expected) << c.fraction;

    const auto [p, v] = TrimSupport::point(path, 0.5);
    const auto found = std::find(path.points.begin(), path.points.end(), p);
    ASSERT_NE(found, path.points.end());
    const auto i = static_cast<std::size_t>(found - path.points.begin());
    EXPECT_EQ(v, path.normals[i]);
    EXPECT_GE(path.lengths[i], 0.5 * path.lengths.back());
    EXPECT_LT(path.lengths[i - 1], 0.5 * path.lengths.back());
}

TEST(TrimSupport, splitAtGap) {
    const std::vector<Point> line{{0, 0}, {1, 0}, {13, 0}, {30, 0}, {31, 0}, {50, 0}};
    const auto pieces = TrimSupport::splitAtGap(line, kIsland);
    // 12 apart still joins; the lone last point is dropped.
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], (std::vector<Point>{{0, 0}, {1, 0}, {13, 0}}));
    EXPECT_EQ(pieces[1], (std::vector<Point>{{30, 0}, {31, 0}}));
    EXPECT_TRUE(TrimSupport::splitAtGap({}, kIsland).empty());
}

TEST(TrimSupport, emptyLayouts) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Style style;
        Rect rect;
    };
    const Case cases[] = {
        {"style none", Style::none, kIsland},
        {"40 wide", Style::blossom, Rect(0, 0, 40, 100)},
        {"20 high", Style::sparkles, Rect(0, 0, 300, 20)},
        {"neon too small", Style::neon, Rect(0, 0, 40, 100)},
        // Sampled every 2 points, these would never end or allocate without bound.
        {"infinitely wide", Style::blossom, Rect(0, 0, kInf, 100)},
        {"infinitely high", Style::sparkles, Rect(0, 0, 300, kInf)},
        {"enormous", Style::leaves, Rect(0, 0, 1e300, 1e300)},
        {"enormous neon", Style::neon, Rect(0, 0, 1e300, 100)},
        {"not a number", Style::blossom, Rect(0, 0, kNaN, 100)},
        {"origin not a number", Style::blossom, Rect(kNaN, 0, 300, 100)},
        {"origin infinite", Style::sparkles, Rect(0, -kInf, 300, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TrimLayout layout = layoutOf(c.style, true, false, kSeed, c.rect);
        EXPECT_EQ(layout, TrimLayout{});
        EXPECT_TRUE(layout.isEmpty());
    }
}

TEST(TrimSupport, extremeRadiiEndWithoutSamplesInsteadOfLooping) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // A rise or radius without bound would sample the sides without end.
    EXPECT_TRUE(TrimSupport::edgePath(kIsland, 26, kInf, 100).points.empty());
    EXPECT_TRUE(TrimSupport::edgePath(kIsland, -1e300, 40, 100).points.empty());
    // An infinite corner radius is capped by the rectangle; the layout is the ordinary one.
    EXPECT_EQ(TrimSupport::layout(Style::blossom, kIsland, true, false, kInf, 14, kSeed),
              TrimSupport::layout(Style::blossom, kIsland, true, false, 70, 14, kSeed));
}

// The room of a control beside the island: a vine stops before it and goes
// on after it, an ornament that would come near it goes, the rest stays.
TEST(TrimSupport, leavingClearKeepsTheTrimOutOfTheAreas) {
    TrimLayout layout;
    layout.vines = {{{0, 0}, {3, 0}, {6, 0}, {9, 0}, {12, 0}, {15, 0}, {18, 0}}};
    layout.flowers = {{{6, -7}, 4, 5, 0, 0}, {{30, -7}, 4, 5, 0, 0}};
    layout.leaves = {{{4, -4}, 0, 6}, {{30, -4}, 0, 6}};
    layout.sparkles = {{{12, -8}, 2}, {{30, -8}, 2}};
    layout.outline = true;
    EXPECT_EQ(TrimSupport::leavingClear(layout, {}), layout);

    // x 7 to 11 and y -12 to 1: over the vine's middle, the first ornament of each kind within reach.
    const TrimLayout clear = TrimSupport::leavingClear(layout, {Rect(7, -12, 4, 13)});
    EXPECT_EQ(clear.vines, (std::vector<std::vector<Point>>{{{0, 0}, {3, 0}}, {{15, 0}, {18, 0}}}));
    EXPECT_EQ(clear.flowers, std::vector<TrimFlower>{layout.flowers[1]});
    EXPECT_EQ(clear.leaves, std::vector<TrimLeaf>{layout.leaves[1]});
    EXPECT_EQ(clear.sparkles, std::vector<TrimSparkle>{layout.sparkles[1]});
    EXPECT_TRUE(clear.outline);

    // A vine wholly inside goes; so does a piece of one point between two areas.
    EXPECT_TRUE(TrimSupport::leavingClear(layout, {Rect(-5, -20, 30, 25)}).vines.empty());
    EXPECT_EQ(TrimSupport::leavingClear(layout, {Rect(5, -1, 20, 2)}).vines,
              (std::vector<std::vector<Point>>{{{0, 0}, {3, 0}}}));
    EXPECT_TRUE(TrimSupport::leavingClear(layout, {Rect(-10, -1, 10.5, 2), Rect(5, -1, 20, 2)}).vines.empty());
}

TEST(TrimSupport, neon) {
    const TrimLayout pill = layoutOf(Style::neon, true, true);
    EXPECT_TRUE(pill.outline);
    EXPECT_EQ(pill.outlinePoints, std::nullopt);
    EXPECT_FALSE(pill.isEmpty());
    EXPECT_TRUE(pill.vines.empty() && pill.sparkles.empty());

    const TrimLayout notch = layoutOf(Style::neon, false, false);
    EXPECT_TRUE(notch.outline);
    // The whole rim up to the top corners: rise = height - top radius, full run.
    EXPECT_EQ(notch.outlinePoints, TrimSupport::edgePath(kIsland, 26, 140 - 14, 440).points);
    EXPECT_EQ(TrimSupport::layout(Style::neon, kIsland, false, false, 26, 1, kSeed).outlinePoints,
              TrimSupport::edgePath(kIsland, 26, 140 - 2, 440).points);
}

TEST(TrimSupport, sparkleCounts) {
    struct Case {
        bool full, pill;
        std::size_t count;
    };
    const Case cases[] = {{true, true, 14 + 4}, {false, true, 6 + 2}, {true, false, 14}, {false, false, 6}};
    for (const Case& c : cases) {
        const TrimLayout layout = layoutOf(Style::sparkles, c.full, c.pill);
        EXPECT_EQ(layout.sparkles.size(), c.count) << c.full << c.pill;
        EXPECT_TRUE(layout.vines.empty() && layout.leaves.empty() && layout.flowers.empty());
        EXPECT_FALSE(layout.outline);
    }
}

TEST(TrimSupport, sparklesFollowTheDrawOrder) {
    // Expanded pill: 6 rim sparkles (3 draws each), then 2 top sparkles (2 draws each).
    const TrimLayout layout = layoutOf(Style::sparkles, false, true);
    const double r = 26;
    const auto path = TrimSupport::edgePath(kIsland, r, r + 6, r + 34);
    SplitMix rng(kSeed);
    for (int i = 0; i < 6; ++i) {
        const double a = rng.unit();
        const auto [p, v] = TrimSupport::point(path, (i + 0.5 + (a - 0.5) * 0.6) / 6);
        const double b = rng.unit();
        const double c = rng.unit();
        EXPECT_EQ(layout.sparkles[static_cast<std::size_t>(i)], (TrimSparkle{p + v * (b * 4 + 1.5), c * 2 + 2.5})) << i;
    }
    for (int i = 0; i < 2; ++i) {
        const double a = rng.unit();
        const double b = rng.unit();
        const double x = kIsland.minX() + kIsland.width() * (i * 0.7 / 1 + 0.15);
        EXPECT_EQ(layout.sparkles[static_cast<std::size_t>(6 + i)],
                  (TrimSparkle{{x, kIsland.maxY() + 2 + a * 2}, b * 2 + 2}))
            << i;
    }
}

TEST(TrimSupport, blossomFollowsTheDrawOrder) {
    // Full notch island: one draw per leaf, four per flower, none for the vine.
    const TrimLayout layout = layoutOf(Style::blossom, true, false);
    const auto path = TrimSupport::edgePath(kIsland, 26, 0.45 * kIsland.height(), kIsland.width());
    const double L = path.lengths.back();
    const auto k = static_cast<int64_t>(std::max(4.0, std::floor(L / 22)));
    SplitMix rng(kSeed);
    std::vector<TrimLeaf> leaves;
    std::vector<TrimFlower> flowers;
    for (int64_t j = 0; j < k; ++j) {
        const auto [p, v] = TrimSupport::point(path, (static_cast<double>(j) + 0.5) / static_cast<double>(k));
        const double theta = std::atan2(v.dy, v.dx);
        const double d1 = rng.unit();
        if (j % 3 == 1) {
            leaves.push_back({p + v * 2, j % 2 == 1 ? theta - 0.9 : theta + 0.9, d1 * 3 + 5});
            continue;
        }
        const double d2 = rng.unit();
        const double d3 = rng.unit();
        const double d4 = rng.unit();
        flowers.push_back(
            {p + v * 3.5, 4.2 + d1 * 1.6, d2 < 0.5 ? 5 : 6, static_cast<int64_t>(d3 * 3) % 3, d4 * std::numbers::pi});
    }
    EXPECT_EQ(layout.leaves, leaves);
    EXPECT_EQ(layout.flowers, flowers);
}

TEST(TrimSupport, blossomAndLeaves) {
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "expanded");
        const double L = rimLength(full, false);

        const TrimLayout blossom = layoutOf(Style::blossom, full, false);
        const auto k = static_cast<std::size_t>(std::max(4.0, std::floor(L / 22)));
        // Flower, leaf, flower, flower, leaf, flower, ...: every j with j mod 3 = 1 is a leaf.
        EXPECT_EQ(blossom.leaves.size(), (k + 1) / 3);
        EXPECT_EQ(blossom.flowers.size(), k - (k + 1) / 3);
        EXPECT_TRUE(blossom.sparkles.empty());
        EXPECT_FALSE(blossom.outline);
        EXPECT_EQ(vinePoints(blossom), static_cast<std::size_t>(std::max(8.0, std::floor(L / 3))) + 1);
        EXPECT_EQ(blossom.vines.size(), full ? 1u : 2u);  // one vine per lower corner when expanded
        for (const auto& f : blossom.flowers) {
            EXPECT_TRUE(f.petals == 5 || f.petals == 6);
            EXPECT_TRUE(f.tone >= 0 && f.tone <= 2);
            EXPECT_GE(f.radius, full ? 4.2 : 3.6);
            EXPECT_LT(f.radius, (full ? 4.2 : 3.6) + 1.6);
        }

        const TrimLayout leaves = layoutOf(Style::leaves, full, false);
        EXPECT_EQ(leaves.leaves.size(), static_cast<std::size_t>(std::max(4.0, std::floor(L / 13))));
        EXPECT_TRUE(leaves.flowers.empty());
        EXPECT_TRUE(leaves.sparkles.empty());
        EXPECT_EQ(leaves.vines, blossom.vines);  // the vine depends on geometry alone
    }
}

TEST(TrimSupport, smallRimKeepsMinimumCounts) {
    // A narrow expanded island: the rim is short enough for the minimum of 4 ornaments.
    const Rect small(0, 0, 44, 24);
    const double L = rimLength(false, false, small);
    ASSERT_LT(L, 88);
    const TrimLayout layout = layoutOf(Style::blossom, false, false, kSeed, small);
    EXPECT_EQ(layout.leaves.size() + layout.flowers.size(), 4u);
    EXPECT_EQ(layout.leaves.size(), 1u);
    EXPECT_EQ(vinePoints(layout), static_cast<std::size_t>(std::max(8.0, std::floor(L / 3))) + 1);
}

TEST(TrimSupport, sameInputsSameLayoutAndSeedsOnlyChangeDetails) {
    for (Style style : {Style::blossom, Style::leaves, Style::sparkles, Style::neon}) {
        SCOPED_TRACE(toString(style));
        for (bool full : {false, true}) {
            EXPECT_EQ(layoutOf(style, full, true), layoutOf(style, full, true));
            EXPECT_EQ(layoutOf(style, full, false), layoutOf(style, full, false));
        }
    }
    const TrimLayout a = layoutOf(Style::blossom, true, false, 7);
    const TrimLayout b = layoutOf(Style::blossom, true, false, 8);
    EXPECT_EQ(a.vines, b.vines);
    EXPECT_NE(a.flowers, b.flowers);
    EXPECT_NE(a.leaves, b.leaves);
    EXPECT_NE(layoutOf(Style::sparkles, true, true, 7).sparkles, layoutOf(Style::sparkles, true, true, 8).sparkles);
}

TEST(HSB, normalises) {
    struct Case {
        double h, s, b, a;
        double eh, es, eb, ea;
    };
    const Case cases[] = {
        {-0.05, 1.5, -1, 0.3, wrapped(-0.05), 1, 0, 0.3},
        {1.2, 0.5, 0.5, 2, wrapped(1.2), 0.5, 0.5, 2},
        {0.93, 0.5, 1, 1, 0.93 + 1.0 - 1.0, 0.5, 1, 1},
        {1, 0, 1, 1, 0, 0, 1, 1},
        {-3, 0, 1, 1, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        const HSB hsb(c.h, c.s, c.b, c.a);
        EXPECT_EQ(hsb.h(), c.eh) << c.h;
        EXPECT_EQ(hsb.s(), c.es) << c.s;
        EXPECT_EQ(hsb.b(), c.eb) << c.b;
        EXPECT_EQ(hsb.a(), c.ea) << c.a;
    }
    EXPECT_NEAR(HSB(-0.05, 0, 0, 0).h(), 0.95, 1e-15);
    EXPECT_NEAR(HSB(1.2, 0, 0, 0).h(), 0.2, 1e-15);
    EXPECT_NE(HSB(0.93, 0.5, 1, 1).h(), 0.93);  // the wrap's double result, 0.9300000000000002
}

TEST(TrimColor, fixedColoursAndNames) {
    EXPECT_EQ(hsb(TrimColor::standard), std::nullopt);
    EXPECT_EQ(hsb(TrimColor::artwork), std::nullopt);
    EXPECT_EQ(hsb(TrimColor::pink), HSB(0.93, 0.5, 1.0, 1));
    EXPECT_EQ(hsb(TrimColor::green), HSB(0.33, 0.6, 0.85, 1));
    EXPECT_EQ(hsb(TrimColor::white), HSB(0, 0, 1, 1));
    EXPECT_EQ(trimColorFromString("teal"), TrimColor::teal);
    EXPECT_EQ(trimColorFromString("Teal"), std::nullopt);
    EXPECT_EQ(islandTrimStyleFromString("sparkles"), IslandTrimStyle::sparkles);
}

TEST(TrimPalette, make) {
    const HSB accent(0.08, 0.9, 1, 1);
    const HSB artwork(0.55, 0.4, 0.7, 1);
    const TrimPalette standard = TrimPalette::standard(accent);
    EXPECT_EQ(standard.neon, accent);
    EXPECT_EQ(standard.vine, HSB(0.31, 0.55, 0.68, 1));

    for (Style style : {Style::none, Style::blossom, Style::leaves, Style::sparkles, Style::neon}) {
        SCOPED_TRACE(toString(style));
        EXPECT_EQ(TrimPalette::make(TrimColor::standard, style, accent, artwork), standard);
        EXPECT_EQ(TrimPalette::make(TrimColor::artwork, style, accent, std::nullopt),
                  TrimPalette::make(TrimColor::accent, style, accent, std::nullopt));
        EXPECT_EQ(TrimPalette::make(TrimColor::artwork, style, accent, artwork).neon, artwork);
    }

    // A saturated fixed colour: petals around its hue; vine and leaf stay standard outside leaves.
    const TrimPalette red = TrimPalette::make(TrimColor::red, Style::blossom, accent, std::nullopt);
    EXPECT_EQ(red.petals[0], HSB(0, 0.75, 1, 0.95));
    EXPECT_EQ(red.petals[1], HSB(0.05, 0.75 * 0.55, 1, 0.95));
    EXPECT_EQ(red.petals[2], HSB(-0.05, 0.75 * 0.8, 0.9, 0.95));
    EXPECT_EQ(red.petals[2].h(), wrapped(-0.05));
    EXPECT_EQ(red.sparkle, HSB(0, 0.75, 1, 1));
    EXPECT_EQ(red.neon, red.sparkle);
    EXPECT_EQ(red.vine, standard.vine);
    EXPECT_EQ(red.leaf, standard.leaf);
    EXPECT_EQ(red.heart, standard.heart);

    // White has no saturation: whites and greys.
    const TrimPalette white = TrimPalette::make(TrimColor::white, Style::blossom, accent, std::nullopt);
    EXPECT_EQ(white.petals, (std::array<HSB, 3>{HSB(0, 0, 1, 0.95), HSB(0, 0, 0.88, 0.95), HSB(0, 0, 0.75, 0.95)}));

    // Leaves style recolours the vine and the leaf too.
    const TrimPalette gold = TrimPalette::make(TrimColor::gold, Style::leaves, accent, std::nullopt);
    const HSB goldColour = *hsb(TrimColor::gold);
    EXPECT_EQ(gold.vine, HSB(0.12, 0.7 * 0.8, 1.0 * 0.75, 1));
    EXPECT_EQ(gold.leaf, goldColour);
    EXPECT_EQ(gold.heart, standard.heart);
    const TrimPalette goldBlossom = TrimPalette::make(TrimColor::gold, Style::blossom, accent, std::nullopt);
    EXPECT_EQ(goldBlossom.vine, standard.vine);

    // The accent keeps its alpha where it is used as is.
    const HSB faint(0.6, 0.05, 0.9, 0.5);
    const TrimPalette fromAccent = TrimPalette::make(TrimColor::accent, Style::sparkles, faint, std::nullopt);
    EXPECT_EQ(fromAccent.sparkle, faint);
    EXPECT_EQ(fromAccent.petals[0], HSB(0, 0, 1, 0.95));
}
