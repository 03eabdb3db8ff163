#pragma once

// How far a horizontal progress bar that fills from the left is filled,
// judged from the colours along its middle rows.

#include <cstdint>
#include <optional>
#include <vector>

namespace ProgressBarSupport {

// The filled fraction, 0 to 1; none for a picture narrower than 4 pixels,
// without rows, or with fewer bytes than width × height × 4. `tolerance` is
// a colour distance on a 0-to-1 scale (black to white is 1).
std::optional<double> fillFraction(const std::vector<std::uint8_t>& rgba, int width, int height, double tolerance);

}  // namespace ProgressBarSupport
