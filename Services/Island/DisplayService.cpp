#include "Services/Island/DisplayService.h"

#include "IslandCore/Island/NotchGeometry.h"
#include "IslandCore/Island/ScreenSpace.h"

#include <algorithm>

namespace DisplayService {

namespace {

std::optional<ScreenInfo> automatic(const std::vector<ScreenInfo>& screens) {
    if (screens.empty()) return std::nullopt;
    return screens.front();
}

}  // namespace

std::optional<ScreenInfo> targetScreen(const std::vector<ScreenInfo>& screens, DisplayMode mode,
                                       std::optional<std::uint32_t> specificID, Point pointer) {
    switch (mode) {
    case DisplayMode::automatic: return automatic(screens);
    case DisplayMode::followCursor:
        for (const ScreenInfo& screen : screens)
            if (screen.frame.contains(pointer)) return screen;
        return automatic(screens);
    case DisplayMode::specific:
        if (specificID)
            for (const ScreenInfo& screen : screens)
                if (screen.displayID == specificID) return screen;
        return automatic(screens);
    }
    return automatic(screens);
}

double primaryBottom(const std::vector<ScreenInfo>& screens) {
    return screens.empty() ? 0 : screens.front().frame.maxY();
}

Rect islandFrame(const ScreenInfo& screen, double primaryBottom) {
    return ScreenSpace::flipped(screen.frame, primaryBottom);
}

NotchMetrics metrics(const ScreenInfo& screen, double primaryBottom, bool pillStyle) {
    // In top-left coordinates the strip a top panel takes is the visible frame's top minus the frame's.
    const double topStrip = screen.visibleFrame.isNull() ? 0 : screen.visibleFrame.minY() - screen.frame.minY();
    const double menuBarHeight = std::max(kStatusBarThickness, topStrip);
    return NotchGeometry::metrics(islandFrame(screen, primaryBottom), 0, std::nullopt, std::nullopt, menuBarHeight,
                                  screen.backingScale, pillStyle);
}

}  // namespace DisplayService
