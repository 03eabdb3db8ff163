#pragma once

// Volumes of the sound server: one unsigned word per channel, where 0x10000
// is the normal (unchanged) volume and 0 silence. A software gain maps onto a
// volume through a cubic curve, so a gain of 0.25 is −12.04 dB.

#include <cstdint>
#include <vector>

namespace ChannelVolumes {

using Volumes = std::vector<uint32_t>;

inline constexpr uint32_t kNorm = 0x10000;
// The largest volume the server accepts.
inline constexpr uint32_t kMax = UINT32_MAX / 2;

// The loudest channel.
uint32_t max(const Volumes& volumes);
// The loudest channel as a fraction of the normal volume, clamped to 0…1.
double level(const Volumes& volumes);
// The volumes with their loudest channel at `volume`, every channel scaled
// alike so the balance stays; all channels at `volume` when all were 0.
Volumes scaled(const Volumes& volumes, uint32_t volume);
// The volume of a level of 0…1 (clamped; not a number counts as 0).
uint32_t fromLevel(double level);
// The volume of a linear software gain (cube root of the gain × normal).
uint32_t fromLinear(double gain);
// Every channel equals `volume` (and there is at least one).
bool allEqual(const Volumes& volumes, uint32_t volume);

}  // namespace ChannelVolumes
