#pragma once

#include "Platform/SessionEvents.h"
#include "Platform/Subject.h"

class FakeSessionEvents final : public SessionEvents {
public:
    Publisher<bool> sleepChanges() const override { return sleep_.publisher(); }
    void sendSleep(bool sleeping) { sleep_.send(sleeping); }
    Publisher<bool> lockChanges() const override { return lock_.publisher(); }
    void sendLock(bool locked) { lock_.send(locked); }

private:
    Subject<bool> sleep_;
    Subject<bool> lock_;
};
