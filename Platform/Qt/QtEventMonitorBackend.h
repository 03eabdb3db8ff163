#pragma once

// Event monitors for a Qt application: local monitors are an event filter on
// the application that sees pointer, wheel and key events at each of our
// windows before the widgets do (and may swallow them); global monitors are
// handed to another backend (on X11, X11GlobalEventMonitors), or refused
// when there is none. The global backend sees all input, ours included, so
// a global handler here skips pointer events over one of our visible windows
// (inside its mask, when it has one), presses the global backend found on one
// of our windows or its window manager's frame (or, when it looked too late,
// inside the frame of one of our windows that hid moments before: what the
// press hit, a frame's close button, may close the window first), presses that Qt delivered to one of our
// windows (told by their window-system time: the global backend may report a
// press after it already changed where our windows take input), and key
// events while one of our windows has the focus: those belong to the local
// monitors. Main thread only.

#include "Platform/EventMonitorBackend.h"

#include <QObject>
#include <QRect>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <utility>

class QtEventMonitorBackend final : public QObject, public EventMonitorBackend {
public:
    explicit QtEventMonitorBackend(EventMonitorBackend* global = nullptr);
    ~QtEventMonitorBackend() override;

    std::optional<Token> addGlobalMonitor(EventMonitorMask mask, GlobalHandler handler) override;
    std::optional<Token> addLocalMonitor(EventMonitorMask mask, LocalHandler handler) override;
    void removeMonitor(Token token) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // Whether the event went to one of our own windows rather than another
    // application (outside a window's kInputRegionProperty, when it has one).
    static bool isForOwnWindow(const EventMonitorEvent& event);

private:
    // Whether a global event is a press Qt delivered to one of our windows.
    bool wasDeliveredHere(const EventMonitorEvent& event) const;
    // Whether a global event is a press inside the frame of one of our
    // windows that hid within kHiddenMemory before it was looked at, whose
    // backend named another window under the pointer (it looked too late).
    bool wasOnWindowJustHidden(const EventMonitorEvent& event);

    // How long the frame of a window that hid is remembered, in seconds: a
    // global report comes within a few turns of the event loop.
    static constexpr double kHiddenMemory = 1.0;
    struct Hidden {
        QRect frame;
        std::chrono::steady_clock::time_point at;
    };

    EventMonitorBackend* global_;
    // The last presses delivered to our windows (button and window-system time), oldest first.
    std::deque<std::pair<EventMonitorEventType, std::uint64_t>> deliveredPresses_;
    std::deque<Hidden> hidden_;  // oldest first
    std::map<Token, std::pair<EventMonitorMask, LocalHandler>> local_;
    std::map<Token, Token> globalTokens_;  // our token -> the global backend's
    Token next_ = 1;
};
