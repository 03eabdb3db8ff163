#include "IslandCore/Shelf/ShelfLayoutSupport.h"

#include <gtest/gtest.h>

using namespace ShelfLayoutSupport;

TEST(ShelfLayoutSupport, GridColumnsFitTheWidthAndWidenUpToTheMaximum) {
    struct Case {
        double width;
        GridColumns expected;
    };
    for (const Case& c :
         {Case{600, {6, 93.333333333333329}}, Case{544, {6, 84}}, Case{543.9, {5, 96}}, Case{636, {7, 84}},
          Case{180, {2, 86}}, Case{84, {1, 84}}, Case{40, {1, 84}}, Case{0, {1, 84}}, Case{1000, {10, 92.8}}}) {
        const GridColumns got = gridColumns(c.width);
        EXPECT_EQ(got.count, c.expected.count) << c.width;
        EXPECT_NEAR(got.width, c.expected.width, 1e-9) << c.width;
    }
}

TEST(ShelfLayoutSupport, OnlyTheLinesTouchingTheViewAreVisible) {
    // Rows of 6 tiles, each row 100 high plus 8 apart; no inset.
    EXPECT_EQ(visibleCells(500, 6, 100, 8, 0, 0, 300), (CellRange{0, 18}));  // rows 0,1,2
    const CellRange gap = visibleCells(500, 6, 100, 8, 0, 100, 108);  // only the gap between rows 0 and 1
    EXPECT_EQ(gap.first, gap.last);
    EXPECT_EQ(visibleCells(500, 6, 100, 8, 0, 1080, 1200), (CellRange{60, 72}));  // rows 10, 11
    EXPECT_EQ(visibleCells(500, 6, 100, 8, 0, 9000, 9500), (CellRange{498, 500}));  // the short last row
    EXPECT_EQ(visibleCells(0, 6, 100, 8, 0, 0, 300), (CellRange{0, 0}));
    // A strip: one tile per column, 2-point inset before the first.
    EXPECT_EQ(visibleCells(10, 1, 80, 8, 2, 0, 170), (CellRange{0, 2}));
    EXPECT_EQ(visibleCells(10, 1, 80, 8, 2, 0, 178), (CellRange{0, 2}));  // the third starts at 178
    EXPECT_EQ(visibleCells(10, 1, 80, 8, 2, 0, 179), (CellRange{0, 3}));
}

TEST(ShelfLayoutSupport, DragFanAndThreshold) {
    for (auto [index, offset] : {std::pair{0, 0.0}, {1, 4.0}, {4, 16.0}, {5, 16.0}, {100, 16.0}})
        EXPECT_EQ(fanOffset(index), offset);
    EXPECT_FALSE(exceedsDragThreshold(3, 0));
    EXPECT_FALSE(exceedsDragThreshold(0, -3));
    EXPECT_TRUE(exceedsDragThreshold(3.1, 0));
    EXPECT_TRUE(exceedsDragThreshold(2.2, 2.2));
}
