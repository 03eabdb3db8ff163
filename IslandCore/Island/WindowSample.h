#pragma once

#include "IslandCore/Foundation/Geometry.h"

#include <cstdint>

// One on-screen window as the window list reports it.
struct WindowSample {
    int32_t ownerPID = 0;  // 0 when the window names no process
    int64_t layer = 0;  // 0 is the normal application layer
    Rect bounds;  // display coordinates
    uint64_t id = 0;  // the window system's identifier of the window

    friend bool operator==(const WindowSample&, const WindowSample&) = default;
};
