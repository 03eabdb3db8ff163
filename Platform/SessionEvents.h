#pragma once

// Facts about the user's session that services react to: the machine going to
// sleep and waking up, the screen locking. Changes are delivered on the main
// queue.
//
// Backends: LogindSessionEvents (PrepareForSleep of logind on the system bus;
// the session's Lock signal and LockedHint, and the screen saver's
// ActiveChanged on the session bus) in the application, FakeSessionEvents in
// tests. Where no bus is reachable nothing is ever sent.

#include "Platform/Publisher.h"

class SessionEvents {
public:
    virtual ~SessionEvents() = default;
    // true just before the machine sleeps, false once it woke up again.
    virtual Publisher<bool> sleepChanges() const = 0;
    // true when the screen locked (sent again for a lock seen a second way), false when it unlocked.
    virtual Publisher<bool> lockChanges() const = 0;
};
