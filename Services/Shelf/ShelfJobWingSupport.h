#pragma once

// What the job wing shows of a job's progress: the completed fraction (0
// while the total is below 1) and the percentage text, the whole-number part
// of fraction × 100 followed by "%", or "…" when there is no job.

#include "Services/Shelf/ShelfJobProgress.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace ShelfJobWingSupport {

inline double fraction(const ShelfJobProgress& progress) { return std::clamp(progress.fractionCompleted(), 0.0, 1.0); }

inline std::string text(std::optional<double> fraction) {
    if (!fraction) return "\xE2\x80\xA6";
    const double percent = std::floor(*fraction * 100);
    if (!std::isfinite(percent) || percent < 0) return "0%";
    return std::to_string(static_cast<long long>(std::min(percent, 100.0))) + "%";
}

}  // namespace ShelfJobWingSupport
