#pragma once

#include "IslandCore/Foundation/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

// The decoration of the island's lower rim, in the trim layer's coordinates
// (y up: the rim is the rectangle's minY edge). The element records are parts
// of the layout and live here with it.

struct TrimLeaf {
    Point base;
    double angle = 0;  // radians
    double length = 0;  // points

    friend bool operator==(const TrimLeaf&, const TrimLeaf&) = default;
};

struct TrimFlower {
    Point center;
    double radius = 0;
    int64_t petals = 5;  // 5 or 6
    int64_t tone = 0;  // 0 ... 2, an index into the palette's petals
    double rotation = 0;  // radians

    friend bool operator==(const TrimFlower&, const TrimFlower&) = default;
};

struct TrimSparkle {
    Point center;
    double size = 0;

    friend bool operator==(const TrimSparkle&, const TrimSparkle&) = default;
};

struct TrimLayout {
    std::vector<std::vector<Point>> vines;
    std::vector<TrimLeaf> leaves;
    std::vector<TrimFlower> flowers;
    std::vector<TrimSparkle> sparkles;
    bool outline = false;
    std::optional<std::vector<Point>> outlinePoints;

    // Nothing to draw; outlinePoints alone do not count.
    bool isEmpty() const { return vines.empty() && leaves.empty() && flowers.empty() && sparkles.empty() && !outline; }

    friend bool operator==(const TrimLayout&, const TrimLayout&) = default;
};
