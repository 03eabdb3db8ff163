#pragma once

// Holds the keyboard and the pointer's buttons and wheel on the root window
// through a private X connection (other clients receive none of them; the
// pointer still moves, drawn as a blank cursor). A key press becomes a key
// down (a press without a release in between is a repeat; modifier keys
// become flags changes), a release a key up, buttons 4 to 7 scrolling and
// the others mouse down and up. Key codes are positional (X11KeyMap). A grab
// the server broke is taken again once a second while held, by a keeper
// thread ("korvid-grab") that exists only while the grab is held. When the
// process ends, the server lets go of everything by itself.

#include "Platform/InputGrab.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

class X11Connection;
struct _XDisplay;
union _XEvent;

class X11InputGrab final : public InputGrab {
public:
    using Post = std::function<void(std::function<void()>)>;

    // `post` hands work to the main queue; no display: every grab fails.
    explicit X11InputGrab(Post post, const char* displayName = nullptr);
    ~X11InputGrab() override;
    X11InputGrab(const X11InputGrab&) = delete;
    X11InputGrab& operator=(const X11InputGrab&) = delete;

    bool grab(std::function<void(const Event&)> onEvent) override;
    void release() override;

    // The positional key code of an X11 keycode, -1 for a key without one.
    static int64_t positionalKeyCode(unsigned int x11KeyCode);

private:
    bool takeBoth(_XDisplay* display);
    void onEvent(_XEvent& event);
    void startKeeper();
    void stopKeeper();
    void keepHolding();

    Post post_;
    std::unique_ptr<X11Connection> connection_;
    unsigned long blank_ = 0;  // the blank cursor
    std::atomic<bool> held_{false};
    std::set<unsigned int> keysDown_;  // event thread only
    std::shared_ptr<std::function<void(const Event&)>> onEvent_;
    std::mutex mutex_;  // guards onEvent_
    std::thread keeper_;  // runs only while a grab is held: grab() starts it, release() joins it
    std::mutex keeperMutex_;
    std::condition_variable keeperWake_;
    bool keeperStop_ = false;  // guarded by keeperMutex_
};
