#include "IslandCore/Foundation/MarqueeSupport.h"

#include <cmath>

namespace MarqueeSupport {

std::optional<Loop> loopFor(double textWidth, double slotWidth, double gap, double speed, bool reduceMotion) {
    if (reduceMotion) return std::nullopt;
    // Written so that NaN in either width means "fits".
    if (!(textWidth > slotWidth + overflowAllowance)) return std::nullopt;
    const double distance = textWidth + gap;
    if (!std::isfinite(distance) || !(distance > 0)) return std::nullopt;
    if (!std::isfinite(speed) || !(speed > 0)) return std::nullopt;
    const double travel = distance / speed;
    if (!std::isfinite(travel)) return std::nullopt;
    return Loop{distance, travel};
}

double offsetAt(const Loop& loop, double elapsedSeconds) {
    if (!(elapsedSeconds > 0) || !std::isfinite(elapsedSeconds)) return 0;
    const double intoCycle = std::fmod(elapsedSeconds, loop.cycleSeconds());
    const double moving = intoCycle - pauseSeconds;
    if (moving <= 0 || !(loop.travelSeconds > 0)) return 0;
    return -loop.distance * (moving / loop.travelSeconds);
}

}  // namespace MarqueeSupport
