#pragma once

// The screens of the desktop, in the window system's order (the primary
// screen first), and a signal whenever the set of screens or any of their
// geometries changes.
//
// Frames are in global points with the origin at the top left of the
// primary screen and y downwards, like the window system's; the island's
// geometry (origin at the bottom left, y up) is derived from them in one
// place (ScreenSpace). A screen's display identifier is stable for the same
// output: the RandR output's id where the backend can read it, else a hash
// of the screen's name.
//
// Backends: QtScreens (Platform/Qt) in the application, FakeScreens in tests.
// Main thread only.

#include "IslandCore/Foundation/Geometry.h"
#include "Platform/Publisher.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct ScreenInfo {
    // The output's name as the window system reports it ("HDMI-1", "screen").
    std::string name;
    std::optional<std::uint32_t> displayID;
    // The whole screen, and the part not covered by docks and panels.
    Rect frame;
    Rect visibleFrame;
    // Device pixels per point.
    double backingScale = 1;

    friend bool operator==(const ScreenInfo&, const ScreenInfo&) = default;
};

class Screens {
public:
    virtual ~Screens() = default;

    virtual std::vector<ScreenInfo> screens() const = 0;

    // Sends after a screen was added or removed or changed its geometry or
    // scale (the screens() then already answer the new set).
    virtual Publisher<std::monostate> changed() const = 0;
};
