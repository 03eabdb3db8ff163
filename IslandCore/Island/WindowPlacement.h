#pragma once

#include "IslandCore/Foundation/EnumNames.h"
#include "IslandCore/Foundation/Geometry.h"

#include <string_view>
#include <vector>

// Where a window Korvid opens (settings, the first-run window, an editor, a
// dialog, a preview) goes on the island's screen, and what the island does
// while that window is on screen. The island stays above every other window,
// so a window of ours never lies under it: it is centred in the part of the
// screen's work area below the island, as a window is centred in the free
// area beside a panel. Where that part is too small for the window, the
// island closes while the window is on screen and the window goes below the
// closed island; where even that is too small, the island hides and the
// window is centred in the work area.
//
// Everything is in screen points with the origin at the top left and y down,
// as the window system places windows. The frame is the window with the
// decoration the window manager puts round it.
struct WindowPlacement {
    // What the island does while the window is on screen, from least to most.
    enum class Island { stays, closes, hides };

    // The island as windows keep clear of it.
    struct Clearance {
        // The work area of the island's screen (the screen without docks and panels).
        Rect workArea;
        // What the open island covers (its outline and the section buttons
        // beside and under it): as it is, or as it comes back once the windows
        // it closed for have gone; null while it stays closed.
        Rect open = Rect::null();
        // What the closed island covers; null while it is hidden.
        Rect closed = Rect::null();

        friend bool operator==(const Clearance&, const Clearance&) = default;
    };

    // Points between the island and the top of a window placed below it.
    static constexpr double kGap = 8;

    // The frame's top left.
    Point origin;
    Island island = Island::stays;

    // A window whose frame has this size, shown anew.
    static WindowPlacement place(Size frame, const Clearance& clearance);
    // A window shown again whose frame was last at `frame`: it stays where the
    // user left it while that lies wholly within the frame of one of
    // `screens` (the screens there are now, docks and panels included: a
    // window the user put over a panel stays there) and is clear of the
    // island (open and closed); it is placed anew otherwise, so a window left
    // on a screen since unplugged, off a screen since made smaller, or across
    // two screens comes back whole on the island's screen.
    static WindowPlacement placeAgain(const Rect& frame, const Clearance& clearance, const std::vector<Rect>& screens);

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

inline constexpr EnumNames<WindowPlacement::Island, 3> kWindowPlacementIslandNames{
    {{{WindowPlacement::Island::stays, "stays"},
      {WindowPlacement::Island::closes, "closes"},
      {WindowPlacement::Island::hides, "hides"}}}};

constexpr std::string_view toString(WindowPlacement::Island value) {
    return kWindowPlacementIslandNames.toString(value);
}
