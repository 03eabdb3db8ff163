#pragma once

// The shelf views' arithmetic: how many grid columns fit a width, which
// tiles of a long list lie in view, the fan of a drag's images, when a press
// becomes a drag, and the item-count and badge texts.

#include <cstdint>
#include <string>

namespace ShelfLayoutSupport {

// Columns of an adaptive grid: as many columns of at least `minimum` points
// with `spacing` between them as `width` holds (at least one), each widened
// up to `maximum`.
struct GridColumns {
    std::int64_t count = 1;
    double width = 0;
    friend bool operator==(const GridColumns&, const GridColumns&) = default;
};
GridColumns gridColumns(double width, double minimum = 84, double maximum = 96, double spacing = 8);

// The half-open range [first, last) of the cells of a list laid out in lines
// (rows of a grid, or columns of a strip) of `perLine` cells, each line
// `lineExtent` long plus `spacing`, after a leading inset, that touch the
// span [visibleStart, visibleEnd) along the lines' direction.
struct CellRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    friend bool operator==(const CellRange&, const CellRange&) = default;
};
CellRange visibleCells(std::int64_t count, std::int64_t perLine, double lineExtent, double spacing, double inset,
                       double visibleStart, double visibleEnd);

// How far the i-th image of a drag is moved right and down from the first.
double fanOffset(std::int64_t index);

// A press turns into a drag once the pointer is more than 3 points away
// (the squared distance exceeds 9).
bool exceedsDragThreshold(double dx, double dy);

}  // namespace ShelfLayoutSupport
