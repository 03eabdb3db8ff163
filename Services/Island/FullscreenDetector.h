#pragma once

// Whether the frontmost application covers a screen with one of its normal
// windows (within one pixel at each edge): the island hides over it.

#include "Platform/DesktopActivity.h"
#include "Platform/Screens.h"
#include "Platform/WindowList.h"

namespace FullscreenDetector {

// False for a screen without a display id, an unreadable window list or no
// frontmost application.
bool isFullscreen(const ScreenInfo& screen, WindowList& windows, const DesktopActivity& desktop);

}  // namespace FullscreenDetector
