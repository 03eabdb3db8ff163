#pragma once

#include "Platform/SessionEvents.h"
#include "Platform/Subject.h"

class FakeSessionEvents final : public SessionEvents {
public:
    Publisher<bool> sleepChanges() const override { return sleep_.publisher(); }
    void sendSleep(bool sleeping) { sleep_.send(sleeping); }

private:
    Subject<bool> sleep_;
};
