#pragma once

// Facts about the user's session that services react to: the machine going to
// sleep and waking up. Changes are delivered on the main queue.
//
// Backends: LogindSessionEvents (PrepareForSleep of logind on the system bus)
// in the application, FakeSessionEvents in tests. Where no bus is reachable
// nothing is ever sent.

#include "Platform/Publisher.h"
#include "Platform/SharedInstance.h"

class SessionEvents : public SharedInstance<SessionEvents> {
public:
    virtual ~SessionEvents() = default;
    // true just before the machine sleeps, false once it woke up again.
    virtual Publisher<bool> sleepChanges() const = 0;

    // Stand-in while App/ installed none: nothing is ever sent.
    static SessionEvents& unavailable();
};
