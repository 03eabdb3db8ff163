#pragma once

// Panel windows on X11, through a private connection:
// - floating: the EWMH states _NET_WM_STATE_ABOVE, _NET_WM_STATE_STICKY,
//   _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER and the desktop
//   0xFFFFFFFF (all desktops), written into the window's properties while it is
//   unmapped and sent to the window manager as client messages once it is
//   mapped, and again each time it is mapped (the toolkit maps the window
//   asynchronously, so the manager may take it over before or after the
//   properties were written). A window manager that keeps stickiness only as
//   the desktop 0xFFFFFFFF (it does not list _NET_WM_STATE_STICKY as
//   supported) drops that state from the property; it is then merged back in
//   whenever the property changes, so the state reads true to pagers and tools;
// - no shadow: _COMPTON_SHADOW set to 0, which compositors of the compton
//   family honour; and, where a compositor runs when a translucent window is
//   mapped, its size nudged by a resize step and back, so a compositor that
//   sized a shadow for its frame before it saw the alpha channel drops it,
//   and then an unmapped window of ours configured over the window and its
//   surroundings, so that the compositor redraws the shadow's edges it may
//   have drawn outside the frame meanwhile;
// - shape: the window's input shape, set from an XFixes region (the window is
//   never recreated); while no compositing manager owns _NET_WM_CM_Sn of the
//   window's screen the bounding shape is the input region plus what is shown
//   beside it, and there is none while one does. The owner of each screen's
//   selection is watched through XFixes selection events on the connection's
//   thread: the moment a compositing manager starts, stops or dies, every
//   shaped window of that screen is given the bounding shape that fits (from
//   the last shape it was given, whatever the toolkit is doing), and then
//   `post` is handed the announcement of compositingChanged();
// - focus: the input focus set on the window by the client itself, as a
//   window that the manager never focuses (no input hint) does when it wants
//   typed keys.
// Without a display, or without the XFixes 2 extension, nothing is done.
//
// Nothing here waits on the window system's events on the calling thread:
// isCompositing() answers what the connection's thread last saw, and
// setShape() sends its requests without waiting for their answer.

#include "Platform/AliveToken.h"
#include "Platform/PanelWindows.h"
#include "Platform/Subject.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class X11Connection;
struct _XDisplay;

class X11PanelWindows final : public PanelWindows {
public:
    using Post = std::function<void(std::function<void()>)>;

    // `post` runs work on the main queue; without one, compositingChanged()
    // sends nothing (the shapes follow the compositing manager all the same).
    explicit X11PanelWindows(Post post = {}, const char* displayName = nullptr);
    ~X11PanelWindows() override;

    bool isAvailable() const { return connection_ != nullptr; }

    bool keepAboveOnAllWorkspaces(WindowId window) override;
    void setShape(WindowId window, const std::vector<PixelRect>& input, const std::vector<PixelRect>& shown) override;
    bool focus(WindowId window) override;
    // For the display's default screen.
    bool isCompositing() override;
    Publisher<std::monostate> compositingChanged() const override { return compositingChanged_.publisher(); }

private:
    // The last shape given to a window, in device pixels, and its screen.
    struct Shape {
        int screen = 0;
        std::vector<PixelRect> input;
        std::vector<PixelRect> shown;
    };
    // Under the connection's lock: reads the owner of the screen's
    // _NET_WM_CM_Sn and, when it came or went, reshapes that screen's windows.
    void followCompositor(struct _XDisplay* display, int screen);
    // Under the connection's lock: the shadow nudge of a floating window that is on screen.
    void nudge(struct _XDisplay* display, unsigned long window);

    Post post_;
    // The screens' _NET_WM_CM_Sn atoms and whether each has an owner; guarded by the connection's lock.
    std::vector<unsigned long> compositorSelections_;
    std::vector<bool> compositing_;
    std::atomic<bool> defaultScreenCompositing_{false};
    int fixesEventBase_ = 0;
    // Every window given a shape; guarded by the connection's lock.
    std::map<unsigned long, Shape> shapes_;
    // The windows asked to float; guarded by the connection's lock.
    std::set<unsigned long> floating_;
    // Frames not yet mapped round mapped floating windows: frame, window.
    std::map<unsigned long, unsigned long> framed_;
    // Windows whose nudge is under way: the size they go back to, and
    // whether another size was seen since.
    struct Nudge {
        int width = 0;
        int height = 0;
        bool resized = false;
    };
    std::map<unsigned long, Nudge> nudged_;
    // The unmapped window laid over a window to have the compositor redraw
    // round it, by the root of its screen; made on first use.
    std::map<unsigned long, unsigned long> covers_;
    std::unique_ptr<X11Connection> connection_;
    Subject<std::monostate> compositingChanged_;
    // Shared with posted work, which may run after this object is gone.
    AliveToken alive_;
};
