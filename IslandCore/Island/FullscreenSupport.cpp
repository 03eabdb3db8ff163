#include "IslandCore/Island/FullscreenSupport.h"

#include <algorithm>
#include <cmath>

namespace FullscreenSupport {

bool isFullscreen(const std::vector<WindowSample>& windows, std::optional<int32_t> frontmostPID,
                  const Rect& displayBounds, double tolerance) {
    if (!frontmostPID) return false;
    const auto near = [tolerance](double a, double b) { return std::fabs(a - b) <= tolerance; };
    return std::any_of(windows.begin(), windows.end(), [&](const WindowSample& w) {
        return w.ownerPID == *frontmostPID && w.layer == 0 && !w.bounds.isNull() &&
               near(w.bounds.minX(), displayBounds.minX()) && near(w.bounds.minY(), displayBounds.minY()) &&
               near(w.bounds.width(), displayBounds.width()) && near(w.bounds.height(), displayBounds.height());
    });
}

}  // namespace FullscreenSupport
