#include "IslandCore/Island/TrimSupport.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TrimSupport {

namespace {

constexpr double kGap = 12;
// Far beyond any screen. The rim is sampled every 2 points, so larger (or
// non-finite) extents would mean millions of samples or a loop without end:
// they get no trim.
constexpr double kMaxExtent = 100000;
// Beyond a shape's own extent: its antialiased edge (points).
constexpr double kEdge = 1;
// How far a vine's stroke reaches from its line: half its 1.4-point width and the edge.
constexpr double kVineReach = 0.7 + kEdge;
// The room a leaf, flower or sparkle keeps from an area besides (points): a
// thin vine may pass close by, an ornament would crowd it.
constexpr double kOrnamentRoom = 2;

double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Eleven samples of the quadratic curve p0 -> p2 with control p1, with the
// normals on the outer side of the curve.
void appendCorner(EdgePath& path, Point p0, Point p1, Point p2) {
    for (int k = 0; k <= 10; ++k) {
        const double u = k / 10.0;
        const double v = 1 - u;
        const Point p{v * v * p0.x + 2 * u * v * p1.x + u * u * p2.x, v * v * p0.y + 2 * u * v * p1.y + u * u * p2.y};
        const Vector d{2 * v * (p1.x - p0.x) + 2 * u * (p2.x - p1.x), 2 * v * (p1.y - p0.y) + 2 * u * (p2.y - p1.y)};
        const double len = std::max(std::hypot(d.dx, d.dy), 1e-9);
        path.points.push_back(p);
        path.normals.push_back({d.dy / len, -d.dx / len});
    }
}

// Whole steps of `step` from `start` while the predicate holds. Positions are
// computed from the index rather than accumulated, so no drift builds up.
template <typename Keep>
void forSteps(double start, double step, Keep keep, auto body) {
    for (int64_t i = 0;; ++i) {
        const double value = start + step * static_cast<double>(i);
        if (!keep(value)) break;
        body(value);
    }
}

}  // namespace

EdgePath edgePath(const Rect& rect, double radius, double rise, double run) {
    const double minX = rect.minX(), maxX = rect.maxX(), minY = rect.minY();
    const double r = radius;
    const double R = minY + rise;
    const double V = minY + r;
    EdgePath path;
    const bool bounded = std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(minY) && std::isfinite(R) &&
                         std::isfinite(V) && maxX - minX <= kMaxExtent && std::fabs(R - V) <= kMaxExtent &&
                         std::fabs(r) <= kMaxExtent;
    if (!bounded) return path;

    forSteps(
        R, -2, [&](double y) { return y > V; },
        [&](double y) {
            path.points.push_back({minX, y});
            path.normals.push_back({-1, 0});
        });
    appendCorner(path, {minX, V}, {minX, minY}, {minX + r, minY});
    const double leftEnd = std::min(maxX - r, minX + run);
    const double rightStart = std::max(minX + r, maxX - run);
    forSteps(
        minX + r, 2, [&](double x) { return x < maxX - r; },
        [&](double x) {
            if (x <= leftEnd || x >= rightStart) {
                path.points.push_back({x, minY});
                path.normals.push_back({0, -1});
            }
        });
    appendCorner(path, {maxX - r, minY}, {maxX, minY}, {maxX, V});
    forSteps(
        V, 2, [&](double y) { return y < R; },
        [&](double y) {
            path.points.push_back({maxX, y});
            path.normals.push_back({1, 0});
        });

    path.lengths.reserve(path.points.size());
    double total = 0;
    for (std::size_t i = 0; i < path.points.size(); ++i) {
        if (i > 0) {
            const double step = distance(path.points[i - 1], path.points[i]);
            if (step <= kGap) total += step;
        }
        path.lengths.push_back(total);
    }
    return path;
}

std::pair<Point, Vector> point(const EdgePath& path, double fraction) {
    if (path.points.empty()) return {Point{}, Vector{}};
    const double target = std::clamp(fraction, 0.0, 1.0) * path.lengths.back();
    const auto found = std::find_if(path.lengths.begin(), path.lengths.end(), [&](double l) { return l >= target; });
    const std::size_t index =
        found == path.lengths.end() ? path.lengths.size() - 1 : static_cast<std::size_t>(found - path.lengths.begin());
    return {path.points[index], path.normals[index]};
}

std::vector<TrimSparkle> topSparkles(const Rect& rect, bool full, SplitMix& rng) {
    const int count = full ? 4 : 2;
    const double spread = full ? 3 : 1;
    std::vector<TrimSparkle> out;
    for (int i = 0; i < count; ++i) {
        const double x = rect.minX() + rect.width() * (i * 0.7 / spread + 0.15);
        const double a = rng.unit();
        const double b = rng.unit();
        out.push_back({{x, rect.maxY() + 2 + a * 2}, b * 2 + 2});
    }
    return out;
}

std::vector<std::vector<Point>> splitAtGap(const std::vector<Point>& polyline, const Rect& /*rect*/) {
    std::vector<std::vector<Point>> pieces;
    std::vector<Point> currentPiece;
    for (const Point& p : polyline) {
        if (!currentPiece.empty() && distance(currentPiece.back(), p) > kGap) {
            if (currentPiece.size() >= 2) pieces.push_back(std::move(currentPiece));
            currentPiece.clear();
        }
        currentPiece.push_back(p);
    }
    if (currentPiece.size() >= 2) pieces.push_back(std::move(currentPiece));
    return pieces;
}

TrimLayout layout(IslandTrimStyle style, const Rect& rect, bool full, bool pill, double cornerRadius, double topRadius,
                  uint64_t seed) {
    TrimLayout out;
    const double width = rect.width();
    const double height = rect.height();
    if (style == IslandTrimStyle::none || !(width > 40) || !(height > 20)) return out;
    if (!(width <= kMaxExtent) || !(height <= kMaxExtent) || !std::isfinite(rect.minX()) || !std::isfinite(rect.minY()))
        return out;
    const double r = std::min({width / 2, height / 2, cornerRadius});

    if (style == IslandTrimStyle::neon) {
        out.outline = true;
        if (!pill) out.outlinePoints = edgePath(rect, r, height - std::max(topRadius, 2.0), width).points;
        return out;
    }

    const double rise = full ? (pill ? 0.75 : 0.45) * height : r + 6;
    const double run = full ? width : r + 34;
    const EdgePath path = edgePath(rect, r, rise, run);
    if (path.points.empty()) return out;  // radii too extreme to sample
    SplitMix rng(seed);

    if (style == IslandTrimStyle::sparkles) {
        const int n = full ? 14 : 6;
        for (int i = 0; i < n; ++i) {
            const double a = rng.unit();
            const auto [p, v] = point(path, (i + 0.5 + (a - 0.5) * 0.6) / n);
            const double b = rng.unit();
            const double c = rng.unit();
            out.sparkles.push_back({p + v * (b * 4 + 1.5), c * (full ? 3 : 2) + 2.5});
        }
        if (pill) {
            const auto top = topSparkles(rect, full, rng);
            out.sparkles.insert(out.sparkles.end(), top.begin(), top.end());
        }
        return out;
    }

    // blossom and leaves
    const double L = path.lengths.back();
    const int64_t vineSteps = std::max<int64_t>(8, static_cast<int64_t>(L / 3));
    std::vector<Point> vine;
    for (int64_t i = 0; i <= vineSteps; ++i) {
        const double f = static_cast<double>(i) / static_cast<double>(vineSteps);
        const auto [p, v] = point(path, f);
        vine.push_back(p + v * (1.8 + 1.6 * std::sin(f * L / 9)));
    }
    if (full)
        out.vines.push_back(std::move(vine));
    else
        out.vines = splitAtGap(vine, rect);

    const bool leavesOnly = style == IslandTrimStyle::leaves;
    const int64_t ornaments = std::max<int64_t>(4, static_cast<int64_t>(L / (leavesOnly ? 13 : 22)));
    const double flowerRadius = full ? 4.2 : 3.6;
    for (int64_t j = 0; j < ornaments; ++j) {
        const auto [p, v] = point(path, (static_cast<double>(j) + 0.5) / static_cast<double>(ornaments));
        const double theta = std::atan2(v.dy, v.dx);
        const double d1 = rng.unit();
        if (leavesOnly || j % 3 == 1) {
            out.leaves.push_back({p + v * 2, j % 2 == 1 ? theta - 0.9 : theta + 0.9, d1 * 3 + 5});
        } else {
            const double d2 = rng.unit();
            const double d3 = rng.unit();
            const double d4 = rng.unit();
            out.flowers.push_back({p + v * 3.5, flowerRadius + d1 * 1.6, d2 < 0.5 ? 5 : 6,
                                   static_cast<int64_t>(d3 * 3) % 3, d4 * std::numbers::pi});
        }
    }
    return out;
}

TrimLayout leavingClear(const TrimLayout& layout, const std::vector<Rect>& areas) {
    if (areas.empty()) return layout;
    // Whether a disc reaches into an area; the disc holds the shape drawn
    // round its centre, its antialiased edge included.
    const auto reaches = [&areas](Point centre, double radius) {
        for (const Rect& area : areas) {
            const double dx = std::max({area.minX() - centre.x, 0.0, centre.x - area.maxX()});
            const double dy = std::max({area.minY() - centre.y, 0.0, centre.y - area.maxY()});
            if (dx * dx + dy * dy < radius * radius) return true;
        }
        return false;
    };
    TrimLayout out = layout;
    out.vines.clear();
    for (const auto& vine : layout.vines) {
        std::vector<Point> piece;
        for (const Point& p : vine) {
            // Half the vine's stroke and its round cap, with the antialiasing.
            if (!reaches(p, kVineReach)) {
                piece.push_back(p);
                continue;
            }
            if (piece.size() > 1) out.vines.push_back(std::move(piece));
            piece.clear();
        }
        if (piece.size() > 1) out.vines.push_back(std::move(piece));
    }
    out.leaves.clear();
    for (const TrimLeaf& leaf : layout.leaves) {
        // A leaf is a lens of its length and 0.42 of it across, from its base along its angle.
        const Vector along{std::cos(leaf.angle) * leaf.length / 2, std::sin(leaf.angle) * leaf.length / 2};
        if (!reaches(leaf.base + along, 0.55 * leaf.length + kEdge + kOrnamentRoom)) out.leaves.push_back(leaf);
    }
    out.flowers.clear();
    for (const TrimFlower& flower : layout.flowers)
        // The petals reach 1.15 radii out from the centre.
        if (!reaches(flower.center, 1.15 * flower.radius + kEdge + kOrnamentRoom)) out.flowers.push_back(flower);
    out.sparkles.clear();
    for (const TrimSparkle& sparkle : layout.sparkles)
        if (!reaches(sparkle.center, sparkle.size + kEdge + kOrnamentRoom)) out.sparkles.push_back(sparkle);
    return out;
}

}  // namespace TrimSupport
