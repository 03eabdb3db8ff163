#pragma once

// Keeps the machine from idle sleep (and, for the display kind, the screen
// from blanking) while a hold is taken. At most one hold at a time.
//
// Backends: LogindIdleInhibitor (a logind inhibitor lock, plus the session's
// screen saver inhibition for the display kind) in the application,
// FakeIdleInhibitor in tests.

class IdleInhibitor {
public:
    virtual ~IdleInhibitor() = default;
    // Takes a hold; 0 on success, else a negative error code (nothing is held then).
    virtual int hold(bool display) = 0;
    // Ends the hold, if any.
    virtual void release() = 0;
};
