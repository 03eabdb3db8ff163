#include "IslandCore/Foundation/BloomSupport.h"

#include "IslandCore/Foundation/SplitMix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace BloomSupport {

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;
}

uint64_t seed(std::string_view text) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

int blossomCount(double width) {
    if (!std::isfinite(width) || width <= 0) return minimumBlossoms;
    const double slots = std::trunc(width / pointsPerBlossom);
    return static_cast<int>(std::clamp(slots, double(minimumBlossoms), double(maximumBlossoms)));
}

std::vector<Blossom> blossoms(double width, uint64_t seed, double upAtEnds) {
    const int n = blossomCount(width);
    if (!std::isfinite(width)) width = 0;
    SplitMix random(seed);
    std::vector<Blossom> result;
    result.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double jitter = random.unit();
        const double kind = random.unit();
        const double scale = random.unit();
        const double petals = random.unit();
        const double hue = random.unit();
        const double phase = random.unit();

        Blossom b;
        b.position = std::clamp((i + 0.5) / n * 0.93 + 0.04 + (jitter - 0.5) * 0.6 / n, 0.03, 0.98);
        b.kind = kind < 0.55 ? Blossom::Kind::flower : kind < 0.85 ? Blossom::Kind::leaf : Blossom::Kind::bud;
        const bool nearEnd = width * b.position < upAtEnds || width * (1 - b.position) < upAtEnds;
        b.side = nearEnd || i % 2 == 0 ? 1.0 : -1.0;
        b.scale = 0.7 + 0.6 * scale;
        b.petals = petals < 0.6 ? 5 : 6;
        b.hueShift = (hue - 0.5) * 0.16;
        b.phase = kTwoPi * phase;
        result.push_back(b);
    }
    return result;
}

double bloom(const Blossom& blossom, double progress, double span) {
    if (!std::isfinite(progress) || blossom.position > progress) return 0;
    const double t = std::min((progress - blossom.position) / span, 1.0);
    if (!(t >= 0)) return 0;  // a zero or negative span at the position itself
    const double rest = 1 - t;
    return 1 - rest * rest * rest;
}

VinePoint vine(double x, double amplitude, double wavelength, double phase) {
    const double theta = x * kTwoPi / wavelength + phase;
    return {amplitude * std::sin(theta), std::cos(theta) >= 0};
}

std::vector<std::vector<Point>> vineRuns(double to, double cy, bool front) {
    std::vector<std::vector<Point>> runs;
    if (!std::isfinite(to) || to < 0) return runs;
    bool inRun = false;
    // Counted, not accumulated, so the samples stay exactly 1.5 apart.
    for (int64_t k = 0;; ++k) {
        const double x = static_cast<double>(k) * vineStep;
        if (x > to) break;
        const VinePoint point = vine(x);
        if (point.inFront != front) {
            inRun = false;
            continue;
        }
        if (!inRun) runs.emplace_back();
        inRun = true;
        runs.back().push_back({x, cy + point.offset});
    }
    return runs;
}

Palette palette(const HSB& tint) {
    Palette result;
    if (tint.s() >= 0.15) result.base = HSB(tint.h(), std::max(tint.s(), 0.4), std::max(tint.b(), 0.85), 1);
    return result;
}

HSB blossomColor(const Palette& palette, const Blossom& blossom) {
    return HSB(std::fmod(palette.base.h() + blossom.hueShift + 1, 1.0), palette.base.s() * 0.8, palette.base.b(), 1);
}

Stem stem(const Blossom& blossom, double width, double cy, double opening, double scale) {
    Stem s;
    const double x = width * blossom.position;
    s.base = {x, cy + vine(x).offset};
    s.sway = 0.14 * std::sin(blossom.phase);
    const double length = opening * scale * (4 * blossom.scale + 6);
    s.tip = {x + length * std::sin(s.sway), s.base.y - blossom.side * length * std::cos(s.sway)};
    s.control = {x + 2.5 * scale * blossom.side, (s.base.y + s.tip.y) / 2};
    return s;
}

}  // namespace BloomSupport
