#include "IslandCore/Timers/RulerSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace RulerSupport {

namespace {
constexpr double kMaximumSeconds = 3 * 3600;
}

double snap(double seconds) {
    if (!(seconds > 0)) return 0;
    const double step = seconds < 120 ? 15 : seconds < 3600 ? 60 : 300;
    return step * std::round(seconds / step);
}

double seconds(double position) {
    const double p = position > 0 ? std::min(position, 1.0) : 0.0;
    const double s = p * p * 3 * 3600;
    return s > 0 ? snap(s) : 0;
}

double position(double seconds) {
    const double r = std::max(seconds, 0.0) / kMaximumSeconds;
    if (!(r > 0)) return 0;
    return std::min(std::sqrt(r), 1.0);
}

std::string clock(double seconds) {
    if (std::isnan(seconds) || seconds >= 9.2e18) return "--:--";
    const auto n = static_cast<std::int64_t>(std::ceil(std::max(seconds, 0.0)));
    char text[48];
    if (n < 3600)
        std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(n / 60), static_cast<int>(n % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02d:%02d", static_cast<long long>(n / 3600),
                      static_cast<int>((n % 3600) / 60), static_cast<int>(n % 60));
    return text;
}

}  // namespace RulerSupport
