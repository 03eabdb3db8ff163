#pragma once

// The system colours the utility wings use.

#include "IslandCore/Island/WingTint.h"

namespace UtilityTints {
inline constexpr WingTint orange = WingTint::rgb(1.0, 149.0 / 255, 0.0);
inline constexpr WingTint red = WingTint::rgb(1.0, 59.0 / 255, 48.0 / 255);
inline constexpr WingTint green = WingTint::rgb(52.0 / 255, 199.0 / 255, 89.0 / 255);
}  // namespace UtilityTints
