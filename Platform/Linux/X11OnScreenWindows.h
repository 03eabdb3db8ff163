#pragma once

// OnScreenWindows on X11, through a private connection.
//
// A look at a window reads its map state, its WM_STATE property (ICCCM) and
// its parent. A window that is mapped (viewable or not) is on screen as far as
// Korvid can tell, and is looked at no more until something changes; one that
// the window manager keeps iconic is left so; one that is unmapped but framed
// or in the normal state is the manager's at work and is looked at again
// later; one that is unmapped, withdrawn and a child of its root window has
// lost its map. Such a window is mapped again on the main queue (through
// `post`), where the toolkit hides windows, and only while the same showing of
// it is still meant to be on screen, so that a window hidden meanwhile stays
// hidden.
//
// Looks come `firstLook` seconds after a window was shown, then after twice
// the pause before, `looks` times in all; the same round begins again
// `afterManager` seconds after a window manager appears, leaves or is
// replaced (the root window's _NET_SUPPORTING_WM_CHECK changes) for every
// window kept, and `firstLook` seconds after a kept window is unmapped.
//
// The looks run on a thread of this object's own and the connection's event
// thread; nothing here waits on the window system on the calling thread.
// Without a display nothing is done.

#include "Platform/AliveToken.h"
#include "Platform/OnScreenWindows.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class X11Connection;
struct _XDisplay;

class X11OnScreenWindows final : public OnScreenWindows {
public:
    using Post = std::function<void(std::function<void()>)>;

    // Pauses in seconds.
    struct Timing {
        double firstLook = 1.0;
        int looks = 5;
        double afterManager = 0.5;
    };

    // `post` runs work on the main queue; without one, no window is mapped again.
    explicit X11OnScreenWindows(Post post, const char* displayName = nullptr);
    X11OnScreenWindows(Post post, const char* displayName, Timing timing);
    ~X11OnScreenWindows() override;
    X11OnScreenWindows(const X11OnScreenWindows&) = delete;
    X11OnScreenWindows& operator=(const X11OnScreenWindows&) = delete;

    bool isAvailable() const { return connection_ != nullptr; }

    void shown(WindowId window, std::string title) override;
    void hidden(WindowId window) override;

private:
    using Clock = std::chrono::steady_clock;
    enum class Look { mapped, iconic, managing, lost, gone };
    struct Kept {
        std::string title;
        // Which showing of the window this is: a window mapped again belongs to the showing that lost it.
        std::uint64_t showing = 0;
        int looksLeft = 0;
        double pause = 0;
        Clock::time_point due;
        bool logged = false;
    };

    // Under mutex_: the next round of looks at the window, the first after `delay` seconds.
    void beginLooks(Kept& kept, double delay);
    // The looks' thread.
    void run();
    // Under the connection's lock.
    static Look look(struct _XDisplay* display, unsigned long window);
    // On the main queue.
    void mapAgain(unsigned long window, std::uint64_t showing);

    Post post_;
    Timing timing_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<unsigned long, Kept> kept_;  // guarded by mutex_
    std::uint64_t showings_ = 0;  // guarded by mutex_
    bool stopping_ = false;  // guarded by mutex_
    unsigned long managerCheck_ = 0;  // the atom _NET_SUPPORTING_WM_CHECK
    std::unique_ptr<X11Connection> connection_;
    std::thread thread_;
    // Shared with posted work, which may run after this object is gone.
    AliveToken alive_;
};
