#pragma once

// Event monitors for a Qt application: local monitors are an event filter on
// the application that sees pointer, wheel and key events at each of our
// windows before the widgets do (and may swallow them); global monitors are
// handed to another backend (on X11, X11GlobalEventMonitors), or refused
// when there is none.
//
// The global backend reports positions in the window system's pixels; they
// reach the global monitors in points (Qt's logical coordinates: each
// screen keeps its top left, and distances from it shrink by the screen's
// device pixel ratio), the same as local monitors and window frames, in
// which all the judgements below are made.
//
// The global backend sees all input, ours included, so a global handler
// here skips pointer events over one of our visible windows (inside its
// mask, when it has one); presses the global backend found on one of our
// windows or its window manager's frame; presses inside the frame of one of
// our windows that the global backend saw go off screen after the press
// (what the press hit, a frame's close button, may close the window before
// the backend looked: the window took the press), while a window of ours
// that went before the press took nothing, however recently it went;
// presses that Qt delivered to one of our windows (told by their
// window-system time: the global backend may report a press after it
// already changed where our windows take input); and key events while one
// of our windows has the focus: those belong to the local monitors. Main
// thread only.

#include "Platform/EventMonitorBackend.h"

#include <QObject>
#include <QMargins>
#include <QRect>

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
    // Whether the event (its position in points) went to one of our own
    // windows rather than another application (outside a window's
    // kInputRegionProperty, when it has one).
    static bool isForOwnWindow(const EventMonitorEvent& event);

private:
    // Whether a global event is a press Qt delivered to one of our windows.
    bool wasDeliveredHere(const EventMonitorEvent& event) const;
    // Whether a global event is a press inside the last frame of one of our
    // windows that its backend saw go off screen after the press.
    bool wasOnWindowHiddenSincePress(const EventMonitorEvent& event) const;

    EventMonitorBackend* global_;
    // The last presses delivered to our windows (button and window-system time), oldest first.
    std::deque<std::pair<EventMonitorEventType, std::uint64_t>> deliveredPresses_;
    // The frames of the top-level windows that hid last, by native id, in
    // points, as they were when each hid; oldest first.
    std::deque<std::pair<std::uint64_t, QRect>> hiddenFrames_;
    // The window manager's frame round each top-level window, by native id,
    // as last seen while the window was on screen.
    std::map<std::uint64_t, QMargins> frameMargins_;
    std::map<Token, std::pair<EventMonitorMask, LocalHandler>> local_;
    std::map<Token, Token> globalTokens_;  // our token -> the global backend's
    Token next_ = 1;
};
