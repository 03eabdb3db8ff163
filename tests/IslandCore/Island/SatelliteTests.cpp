#include "IslandCore/Island/SatelliteLayout.h"
#include "IslandCore/Island/SatelliteReorder.h"
#include "IslandCore/Island/SectionButtonPlacement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using Side = SatelliteSide;
using List = std::vector<std::string>;

std::vector<Side> repeated(Side side, int n) { return std::vector<Side>(static_cast<std::size_t>(n), side); }

}  // namespace

TEST(SatelliteLayout, reservesAndCapacity) {
    const SatelliteLayout s;
    EXPECT_EQ(s.reserveWidth(), 38);
    EXPECT_EQ(s.reserveHeight(), 66);
    EXPECT_EQ(s.columnCapacity(Rect(0, 0, 400, 200), 38), 5);  // (200 - 38 + 6) / 30 = 5.6
    EXPECT_EQ(s.columnCapacity(Rect(0, 0, 400, 40), 38), 0);  // 8 / 30
    EXPECT_EQ(s.columnCapacity(Rect(0, 0, 400, 10), 38), 0);  // negative
}

TEST(SatelliteLayout, sideColumns) {
    const SatelliteLayout s;
    const Rect island(100, 0, 400, 200);
    // Two left and one right button: columns fill from the top offset down.
    const auto placed = s.place({Side::left, Side::right, Side::left}, island, 38);
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0], (SatelliteLayout::Placed{Side::left, {100 - 8 - 12, 38 + 12}}));
    EXPECT_EQ(placed[1], (SatelliteLayout::Placed{Side::right, {500 + 8 + 12, 38 + 12}}));
    EXPECT_EQ(placed[2], (SatelliteLayout::Placed{Side::left, {100 - 8 - 12, 38 + 12 + 30}}));
}

TEST(SatelliteLayout, overflowGoesUnderNeverAcross) {
    const SatelliteLayout s;
    const Rect island(100, 0, 400, 200);  // 5 per column
    std::vector<Side> sides = repeated(Side::left, 6);
    sides.push_back(Side::right);
    const auto placed = s.place(sides, island, 38);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(placed[static_cast<std::size_t>(i)].side, Side::left) << i;
    EXPECT_EQ(placed[5].side, Side::under);
    EXPECT_EQ(placed[5].center, (Point{island.midX(), 200 + 8 + 12}));  // alone in its row, centred
    EXPECT_EQ(placed[6].side, Side::right);

    // Capacity 0: every side button goes under, in input order.
    const auto flat = s.place({Side::left, Side::under, Side::right}, Rect(100, 0, 400, 40), 38);
    for (const auto& p : flat) EXPECT_EQ(p.side, Side::under);
    EXPECT_LT(flat[0].center.x, flat[1].center.x);
    EXPECT_LT(flat[1].center.x, flat[2].center.x);
}

TEST(SatelliteLayout, rowsUnderTheIsland) {
    const SatelliteLayout s;
    // 200 wide: (200 - 32 + 6) / 30 = 5.8, so 5 per row; 7 buttons make rows of 5 and 2.
    const Rect island(0, 0, 200, 100);
    const auto placed = s.place(repeated(Side::under, 7), island, 38);
    ASSERT_EQ(placed.size(), 7u);
    const double firstRowY = 100 + 8 + 12;
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(placed[static_cast<std::size_t>(j)].center,
                  (Point{100 - (5 * 30 - 6) / 2.0 + 12 + j * 30, firstRowY}))
            << j;
    EXPECT_EQ(placed[2].center.x, island.midX());
    EXPECT_EQ(placed[5].center, (Point{100 - 15, firstRowY + 30}));
    EXPECT_EQ(placed[6].center, (Point{100 + 15, firstRowY + 30}));

    // 40 wide: one per row.
    const auto narrow = s.place(repeated(Side::under, 3), Rect(0, 0, 40, 100), 38);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(narrow[static_cast<std::size_t>(j)].center, (Point{20, firstRowY + j * 30})) << j;
}

TEST(SatelliteLayout, hoverAreas) {
    const SatelliteLayout s;
    const Rect island(100, 0, 400, 200);
    EXPECT_TRUE(s.hoverAreas({}, island).empty());

    const auto rightOnly = s.hoverAreas(s.place({Side::right, Side::right}, island, 38), island);
    ASSERT_EQ(rightOnly.size(), 1u);
    // Lowest centre 38 + 12 + 30 = 80, so the area reaches 80 + 12 + 4 = 96.
    EXPECT_EQ(rightOnly[0], Rect(498, 0, 38, 96));

    const auto all = s.hoverAreas(s.place({Side::right, Side::under, Side::left}, island, 38), island);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], Rect(100 - 8 - 24 - 4, 0, 38, 38 + 12 + 12 + 4));  // left
    EXPECT_EQ(all[1], Rect(100, 198, 400, 200 + 8 + 12 + 12 + 4 - 200 + 2));  // under
    EXPECT_EQ(all[2], Rect(498, 0, 38, 66));  // right
}

TEST(SatelliteLayout, sidesDefaultToUnder) {
    EXPECT_EQ(SatelliteLayout::sides({"a", "b", "c"}, {{"a", Side::left}, {"c", Side::right}, {"z", Side::left}}),
              (std::vector<Side>{Side::left, Side::under, Side::right}));
    EXPECT_EQ(satelliteSideFromString("under"), Side::under);
    EXPECT_EQ(satelliteSideFromString("Under"), std::nullopt);
    EXPECT_EQ(sectionButtonPlacementFromString("inside"), SectionButtonPlacement::inside);
}

TEST(SatelliteReorder, move) {
    const List order{"a", "b", "c", "d"};
    const SatelliteReorder::SideMap sides{{"a", Side::left}, {"b", Side::right}, {"c", Side::left}};
    struct Case {
        const char* name;
        std::string id;
        Side target;
        std::optional<std::string> before;
        List expected;
    };
    const Case cases[] = {
        {"before an anchor", "d", Side::left, "b", {"a", "d", "b", "c"}},
        {"anchor not in the order", "d", Side::left, "zz", {"a", "b", "c", "d"}},
        {"after the last on the target side", "a", Side::right, std::nullopt, {"b", "a", "c", "d"}},
        {"unmapped entries count as under", "b", Side::under, std::nullopt, {"a", "c", "d", "b"}},
        {"after the last on the target side, mid-list", "d", Side::right, std::nullopt, {"a", "b", "d", "c"}},
        {"anchor equal to the moved id", "b", Side::left, "b", {"a", "c", "b", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [newOrder, newSides] = SatelliteReorder::move(c.id, order, sides, c.target, c.before);
        EXPECT_EQ(newOrder, c.expected);
        EXPECT_EQ(newSides.at(c.id), c.target);
        for (const auto& [id, side] : sides)
            if (id != c.id) {
                EXPECT_EQ(newSides.at(id), side) << id;
            }
    }

    // No section on the target side: at the end.
    const auto [endOrder, endSides] = SatelliteReorder::move("x", {"a", "b"}, {}, Side::left, std::nullopt);
    EXPECT_EQ(endOrder, (List{"a", "b", "x"}));
    EXPECT_EQ(endSides, (SatelliteReorder::SideMap{{"x", Side::left}}));
}

TEST(SatelliteReorder, merge) {
    struct Case {
        List visible, full, expected;
    };
    const Case cases[] = {
        {{"c", "a"}, {"a", "b", "c", "d"}, {"c", "b", "a", "d"}},
        {{}, {"a", "b"}, {"a", "b"}},
        {{"b"}, {"a", "b", "b"}, {"a", "b", "b"}},  // visible order runs out
        {{"b", "a", "z"}, {"a", "x", "b"}, {"b", "x", "a"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SatelliteReorder::merge(c.visible, c.full), c.expected);
}

TEST(SatelliteReorder, stepSwaps) {
    const List order{"a", "b", "c", "d"};
    struct Case {
        std::string id;
        int64_t delta;
        List expected;
    };
    const Case cases[] = {
        {"a", -1, order},
        {"a", 2, {"c", "b", "a", "d"}},  // a swap, not a shift
        {"c", 1, {"a", "b", "d", "c"}},
        {"b", 99, {"a", "d", "c", "b"}},
        {"d", INT64_MIN, {"d", "b", "c", "a"}},
        {"zz", 1, order},
    };
    for (const Case& c : cases) EXPECT_EQ(SatelliteReorder::step(c.id, order, c.delta), c.expected) << c.id << c.delta;
}
