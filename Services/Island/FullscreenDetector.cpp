#include "Services/Island/FullscreenDetector.h"

#include "IslandCore/Island/FullscreenSupport.h"

namespace FullscreenDetector {

bool isFullscreen(const ScreenInfo& screen, WindowList& windows, const DesktopActivity& desktop) {
    if (!screen.displayID) return false;
    const auto samples = windows.windows();
    if (!samples) return false;
    // Window bounds are in the window system's pixels.
    const double k = screen.backingScale > 1 ? screen.backingScale : 1;
    const Rect display(screen.frame.minX() * k, screen.frame.minY() * k, screen.frame.width() * k,
                       screen.frame.height() * k);
    return FullscreenSupport::isFullscreen(*samples, desktop.frontmostPID(), display, 1.0);
}

}  // namespace FullscreenDetector
