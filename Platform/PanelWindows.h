#pragma once

// What the island's panel needs of the window system beyond an ordinary
// top-level window: to float above other windows on every workspace, kept out
// of taskbars and pagers, and to take pointer input only inside its outline so
// that clicks elsewhere reach the windows below.
//
// Windows are named by their native id (on X11 the window's XID). The toolkit
// creates and shows the window; this only adds to it. Backends: X11PanelWindows
// (Platform/Linux), FakePanelWindows (Platform/Fake).

#include "Platform/Publisher.h"

#include <cstdint>
#include <variant>
#include <vector>

class PanelWindows {
public:
    using WindowId = std::uint64_t;

    // A rectangle in device pixels of the window, origin at its top left.
    struct PixelRect {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;

        friend bool operator==(const PixelRect&, const PixelRect&) = default;
    };

    virtual ~PanelWindows() = default;

    // Asks the window manager to keep the window above normal windows and on
    // every workspace, and to leave it out of taskbars and pagers, and a
    // compositing manager to draw no shadow under it. Works before
    // the window is first shown (the request is then part of its initial state)
    // and after. Returns false when the window system refused or is missing.
    virtual bool keepAboveOnAllWorkspaces(WindowId window) = 0;

    // Only the area covered by `input` takes pointer input; clicks anywhere else
    // in the window pass through to what lies below. Where no compositing
    // manager blends translucent windows, the window's visible area is cut to
    // `input` plus `shown` (what is drawn beside the input area but takes no
    // clicks, such as badges), so its transparent parts never show as black.
    // The cut follows the compositing manager by itself: it is made the moment
    // one stops (or crashes) and removed the moment one starts, from the last
    // shape given, without a new call. An empty input list lets every click through.
    virtual void setShape(WindowId window, const std::vector<PixelRect>& input,
                          const std::vector<PixelRect>& shown) = 0;

    // Moves the keyboard focus to the window. Panels are shown as windows that
    // never take the focus by themselves (the window manager gives it to them
    // neither on a click nor when they appear); this is how one takes it when
    // a view in it needs typed keys. False when the window system refused.
    virtual bool focus(WindowId window) = 0;

    // Whether a compositing manager blends translucent windows (else their
    // transparent parts show as black and fades do not show). Answers at
    // once, from what the backend last saw.
    virtual bool isCompositing() { return true; }
    // Sent on the main queue after isCompositing() changed: a compositing
    // manager started, stopped or crashed. The windows' shapes have followed
    // it by then; what a window draws differently without one is the
    // receiver's to change.
    virtual Publisher<std::monostate> compositingChanged() const = 0;
};
