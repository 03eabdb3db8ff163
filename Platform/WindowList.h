#pragma once

// The desktop's on-screen application windows, frontmost first: for each its
// identifier, owning process, layer and bounds (desktop elements are left out).
//
// Layers: 0 is the normal application layer; other layers sit above it
// (kFloatingLayer for dialogs, menus and other helper windows, kDockLayer
// for docks and panels). Bounds are in screen pixels of the window system,
// origin at the top left, y downwards, without the window manager's frame.
//
// Backends: X11WindowList (Platform/Linux, EWMH) in the application,
// FakeWindowList in tests. Any thread may ask.

#include "IslandCore/Island/WindowSample.h"
#include "Platform/SharedInstance.h"

#include <optional>
#include <vector>

class WindowList : public SharedInstance<WindowList> {
public:
    static constexpr int64_t kNormalLayer = 0;
    static constexpr int64_t kFloatingLayer = 3;
    static constexpr int64_t kDockLayer = 20;

    virtual ~WindowList() = default;

    // The windows now on screen; none when the list cannot be read.
    virtual std::optional<std::vector<WindowSample>> windows() = 0;

    // shared() is the list App/ installed; while there is none, this one,
    // which can never be read.
    static WindowList& unavailable();
};
