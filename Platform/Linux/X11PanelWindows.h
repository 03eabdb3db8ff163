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
//   mapped, its size nudged by a pixel and back, so a compositor that sized
//   a shadow for its frame before it saw the alpha channel drops it;
// - shape: the window's input shape, set from an XFixes region (the window is
//   never recreated); while no compositing manager owns _NET_WM_CM_Sn the
//   bounding shape is set to the input region plus what is shown beside it,
//   and removed again once one does;
// - focus: the input focus set on the window by the client itself, as a
//   window that the manager never focuses (no input hint) does when it wants
//   typed keys.
// Without a display, or without the XFixes 2 extension, nothing is done.

#include "Platform/PanelWindows.h"

#include <map>
#include <memory>
#include <set>

class X11Connection;

class X11PanelWindows final : public PanelWindows {
public:
    explicit X11PanelWindows(const char* displayName = nullptr);
    ~X11PanelWindows() override;

    bool isAvailable() const { return connection_ != nullptr; }

    bool keepAboveOnAllWorkspaces(WindowId window) override;
    void setShape(WindowId window, const std::vector<PixelRect>& input, const std::vector<PixelRect>& shown) override;
    bool focus(WindowId window) override;
    bool isCompositing() override;

private:
    // The windows asked to float; guarded by the connection's lock.
    std::set<unsigned long> floating_;
    // Frames not yet mapped round mapped floating windows: frame, window.
    std::map<unsigned long, unsigned long> framed_;
    std::unique_ptr<X11Connection> connection_;
};
