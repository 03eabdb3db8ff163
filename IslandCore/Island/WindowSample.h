#pragma once

#include "IslandCore/Foundation/Geometry.h"

#include <cstdint>

// One on-screen window as the window list reports it.
struct WindowSample {
    int32_t ownerPID = 0;
    int64_t layer = 0;   // 0 is the normal application layer
    Rect bounds;         // display coordinates

    friend bool operator==(const WindowSample&, const WindowSample&) = default;
};
