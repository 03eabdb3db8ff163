#pragma once

// Geometry value types of the island logic, in points.
//
// Rectangles follow the usual desktop-graphics rules:
// - the null rectangle (origin at infinity) stands for "no rectangle"; it
//   contains no point and insetting it gives it back unchanged;
// - an empty rectangle has zero width or height (or is null) and contains
//   no point;
// - edges are read from the standardized rectangle, so a negative width or
//   height describes the same area as its positive counterpart;
// - containment is half-open: the minimum edges belong to the rectangle,
//   the maximum edges do not.
//
// Views convert these to their toolkit's types at the drawing boundary.

#include <array>
#include <vector>

struct Point {
    double x = 0;
    double y = 0;

    friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;

    friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Vector {
    double dx = 0;
    double dy = 0;

    friend constexpr bool operator==(const Vector&, const Vector&) = default;
};

constexpr Point operator+(Point p, Vector v) { return {p.x + v.dx, p.y + v.dy}; }
constexpr Vector operator*(Vector v, double k) { return {v.dx * k, v.dy * k}; }

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}

    // The rectangle that stands for "none": it contains nothing and is empty.
    static Rect null();

    bool isNull() const;
    // Null, or zero width or zero height.
    bool isEmpty() const;

    // Same area with non-negative width and height; the null rectangle stays null.
    Rect standardized() const;

    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    double width() const;
    double height() const;

    // Moves every edge inward by dx (left and right) and dy (bottom and top);
    // negative values grow the rectangle. A result with negative width or
    // height, like any inset of the null rectangle, is the null rectangle.
    Rect insetBy(double dx, double dy) const;

    // Half-open: minX <= x < maxX and minY <= y < maxY. Never true for an
    // empty or null rectangle.
    bool contains(Point p) const;

    // Compares the areas: standardized rectangles are compared, and all null
    // rectangles are equal.
    friend bool operator==(const Rect& a, const Rect& b);
};

// An outline made of straight and quadratic segments, as drawing code needs
// it to build a mask. Elements keep the order in which they were added.
struct Path {
    enum class ElementType { moveTo, lineTo, quadCurveTo, closeSubpath };

    struct Element {
        ElementType type = ElementType::moveTo;
        // moveTo/lineTo: points[0] is the end point. quadCurveTo: points[0]
        // is the control point and points[1] the end point. closeSubpath: unused.
        std::array<Point, 2> points{};

        friend bool operator==(const Element&, const Element&) = default;
    };

    std::vector<Element> elements;

    void moveTo(Point p) { elements.push_back({ElementType::moveTo, {p, Point{}}}); }
    void lineTo(Point p) { elements.push_back({ElementType::lineTo, {p, Point{}}}); }
    void quadCurveTo(Point control, Point end) { elements.push_back({ElementType::quadCurveTo, {control, end}}); }
    void closeSubpath() { elements.push_back({ElementType::closeSubpath, {}}); }

    friend bool operator==(const Path&, const Path&) = default;
};
