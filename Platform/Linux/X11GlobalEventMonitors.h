#pragma once

// Global pointer and key monitors on X11 through XInput2 raw events on the
// root window: they see input wherever it goes, whatever window has the
// focus or a grab. Key-downs carry the positional code, the modifiers held
// (XKB state), what the key types unmodified in the current group, and
// whether it repeats (pressed again without a release). Raw events carry no position, so each one is paired with
// the pointer position read right after it; motion while the left (or right)
// button is held counts as a drag. Handlers run through `post`, which must
// run them on the main queue; motion that arrives while earlier motion still
// waits there is merged into it (the latest position wins), so a busy main
// thread does not fall behind the pointer. Presses and releases are never merged.
// A left or right press also names the top-level window under the pointer
// (windowUnderPointer: the client window a window manager's frame holds;
// innermostWindowUnderPointer: the innermost one, as an icon a tray embeds),
// and the windows that went off screen between the press and the end of
// that look (windowsHiddenSincePress): the connection also hears the root's
// children unmap, and the server sends events in the order it made them, so
// the unmaps that follow the press and that it made before it ran the look's
// last request went in between.
// Positions are the server's pixels (root coordinates), not points: the
// toolkit's backend (QtEventMonitorBackend) turns them into points at each
// screen's scale before any monitor of the application sees them.
//
// This backend has no local monitors (those belong to the toolkit's event
// filter); without a reachable display or XInput2 it installs nothing.

#include "Platform/EventMonitorBackend.h"

#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <mutex>

class X11Connection;
union _XEvent;
struct _XDisplay;

class X11GlobalEventMonitors final : public EventMonitorBackend {
public:
    using Post = std::function<void(std::function<void()>)>;

    explicit X11GlobalEventMonitors(Post post, const char* displayName = nullptr);
    ~X11GlobalEventMonitors() override;

    std::optional<Token> addGlobalMonitor(EventMonitorMask mask, GlobalHandler handler) override;
    std::optional<Token> addLocalMonitor(EventMonitorMask, LocalHandler) override { return std::nullopt; }
    void removeMonitor(Token token) override;

    // False without a server or XInput2, and once the server has gone away.
    bool isAvailable() const;

private:
    using Monitors = std::map<Token, std::pair<EventMonitorMask, std::shared_ptr<GlobalHandler>>>;
    // Shared with work already posted, which may run after this object is gone.
    struct State {
        std::mutex mutex;
        Monitors monitors;
    };

    // A motion event posted but not yet delivered; newer motion updates it.
    struct MotionSlot {
        std::mutex mutex;
        EventMonitorEvent event;
        bool delivered = false;
    };

    // Selects the raw events on the root window while any monitor exists, and none otherwise.
    void updateSelection();
    void onEvent(_XDisplay* display, _XEvent& event);
    static void describeKey(_XDisplay* display, EventMonitorEvent& event);
    static void deliver(const std::shared_ptr<State>& state, const EventMonitorEvent& event);

    Post post_;
    std::unique_ptr<X11Connection> connection_;
    int xiOpcode_ = 0;
    bool leftHeld_ = false;  // event thread only
    bool rightHeld_ = false;  // event thread only
    std::set<int> keysDown_;  // event thread only
    unsigned keysDownGeneration_ = 0;  // event thread only
    std::atomic<unsigned> selections_{0};
    std::shared_ptr<MotionSlot> pendingMotion_;  // event thread only

    std::shared_ptr<State> state_ = std::make_shared<State>();
    Token next_ = 1;  // guarded by state_->mutex
    // Taken before state_->mutex, which is released before the connection's lock.
    std::mutex selectionMutex_;
    bool selected_ = false;  // guarded by selectionMutex_
};
