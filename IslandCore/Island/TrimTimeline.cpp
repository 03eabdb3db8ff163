#include "IslandCore/Island/TrimTimeline.h"

#include "IslandCore/Island/TimingCurve.h"

#include <cmath>

namespace TrimTimeline {

double grow(double elapsed, double delay) { return TimingCurve::easeOut().valueAt(elapsed, delay, growSeconds); }

double bloom(int index, double elapsed, double delay) {
    const double begin = delay + bloomLeadSeconds + bloomStaggerSeconds * index;
    return TimingCurve::linear().valueAt(elapsed, begin, bloomSeconds);
}

double end(double delay) {
    return delay + bloomLeadSeconds + bloomStaggerSeconds * (bloomLayerCount - 1) + bloomSeconds;
}

std::vector<std::vector<Point>> strokeEnd(const std::vector<std::vector<Point>>& polylines, double fraction) {
    const auto segment = [](Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); };
    double total = 0;
    for (const auto& line : polylines)
        for (size_t i = 1; i < line.size(); ++i) total += segment(line[i - 1], line[i]);
    if (!(fraction > 0) || !(total > 0) || !std::isfinite(total)) return {};
    if (fraction >= 1) return polylines;

    double left = total * fraction;
    std::vector<std::vector<Point>> visible;
    for (const auto& line : polylines) {
        if (line.size() < 2) continue;
        std::vector<Point> part{line.front()};
        for (size_t i = 1; i < line.size(); ++i) {
            const double length = segment(line[i - 1], line[i]);
            if (length >= left) {
                const double t = length > 0 ? left / length : 0;
                part.push_back(
                    {line[i - 1].x + (line[i].x - line[i - 1].x) * t, line[i - 1].y + (line[i].y - line[i - 1].y) * t});
                visible.push_back(std::move(part));
                return visible;
            }
            left -= length;
            part.push_back(line[i]);
        }
        visible.push_back(std::move(part));
    }
    return visible;
}

}  // namespace TrimTimeline
