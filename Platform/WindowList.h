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

#include <optional>
#include <vector>

class WindowList {
public:
    static constexpr int64_t kNormalLayer = 0;
    static constexpr int64_t kFloatingLayer = 3;
    static constexpr int64_t kDockLayer = 20;

    virtual ~WindowList() = default;

    // The windows now on screen; none when the list cannot be read.
    virtual std::optional<std::vector<WindowSample>> windows() = 0;

    // The list the application chose at start-up; until then one that can
    // never be read.
    static WindowList& shared();
    static WindowList* setShared(WindowList* list);
};
