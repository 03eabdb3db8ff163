#pragma once

// Korvid's own windows that are meant to be on screen, kept there when the
// window system loses them.
//
// A window that a window manager takes over is mapped only once the manager
// answers its map request, and a manager can fail to: one that starts at the
// same moment as Korvid may leave a request that came while it started
// unanswered until some other event wakes it, or drop it as meant for a
// window that went away. The toolkit then believes the window shows while the
// server has it withdrawn, and nothing brings it back. So each window shown
// is looked at a moment later and again with a widening pause, and whenever a
// window manager appears (or is replaced) or the window is unmapped: one that
// is still meant to show, lies directly on the root window, is unmapped and
// has no window manager state of its own (neither normal nor iconic: a window
// the user minimised stays so) is mapped again. The log says so once for each
// time a window was shown.
//
// Windows are named by their native id (on X11 the window's XID). Backends:
// X11OnScreenWindows (Platform/Linux); QtOwnWindows tells it what Qt shows and
// hides. Main thread only.

#include <cstdint>
#include <string>

class OnScreenWindows {
public:
    using WindowId = std::uint64_t;

    virtual ~OnScreenWindows() = default;

    // `window` was just shown (the toolkit asked for it to be mapped) and is
    // meant to stay on screen; `title` names it in the log.
    virtual void shown(WindowId window, std::string title) = 0;
    // `window` was hidden or is going away: it is left as it is from now on.
    virtual void hidden(WindowId window) = 0;
};
