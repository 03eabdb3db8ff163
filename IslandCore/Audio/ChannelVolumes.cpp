#include "IslandCore/Audio/ChannelVolumes.h"

#include <algorithm>
#include <cmath>

namespace ChannelVolumes {

uint32_t max(const Volumes& volumes) {
    uint32_t m = 0;
    for (uint32_t v : volumes) m = std::max(m, v);
    return m;
}

double level(const Volumes& volumes) { return std::clamp(double(max(volumes)) / double(kNorm), 0.0, 1.0); }

Volumes scaled(const Volumes& volumes, uint32_t volume) {
    volume = std::min(volume, kMax);
    const uint32_t loudest = max(volumes);
    Volumes out(volumes.size(), volume);
    if (loudest == 0) return out;
    for (size_t i = 0; i < volumes.size(); ++i)
        out[i] =
            static_cast<uint32_t>(std::min<uint64_t>((uint64_t(volumes[i]) * volume + loudest / 2) / loudest, kMax));
    return out;
}

uint32_t fromLevel(double level) {
    if (!(level > 0)) return 0;
    return static_cast<uint32_t>(std::lround(std::min(level, 1.0) * kNorm));
}

uint32_t fromLinear(double gain) {
    if (!(gain > 0)) return 0;
    const double v = std::cbrt(gain) * kNorm;
    if (!(v < double(kMax))) return kMax;
    return static_cast<uint32_t>(std::lround(v));
}

bool allEqual(const Volumes& volumes, uint32_t volume) {
    return !volumes.empty() && std::all_of(volumes.begin(), volumes.end(), [&](uint32_t v) { return v == volume; });
}

}  // namespace ChannelVolumes
