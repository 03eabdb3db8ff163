#pragma once

// Keeps the machine from idle sleep (and, for the display kind, the screen
// from blanking) while a hold is taken. At most one hold at a time.
//
// Asking never waits: the work happens where waiting is allowed, and the
// answer comes back on the main queue. Requests take effect in the order
// they are made, and each one supersedes every earlier one: a hold ends
// whatever was held or asked for before it, a release ends the hold held or
// under way (one under way ends once it is taken, if not before), and the
// completion of a superseded hold is never called. Nor is any completion
// called once the inhibitor is gone; destroying it ends what it holds.
// Main thread only.
//
// Backends: LogindIdleInhibitor (a logind inhibitor lock, plus the session's
// screen saver inhibition for the display kind) in the application,
// FakeIdleInhibitor in tests.

#include <functional>

class IdleInhibitor {
public:
    virtual ~IdleInhibitor() = default;
    // Asks for a hold. `completion` gets 0 once it is taken, else a negative
    // error code (nothing is held then); on the main queue, and only while
    // no later hold() or release() was made.
    virtual void hold(bool display, std::function<void(int)> completion) = 0;
    // Ends the hold held or under way, if any.
    virtual void release() = 0;
};
