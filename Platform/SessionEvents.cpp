#include "Platform/SessionEvents.h"

#include "Platform/Subject.h"

SessionEvents& SessionEvents::unavailable() {
    struct Quiet final : SessionEvents {
        Publisher<bool> sleepChanges() const override { return never.publisher(); }
        Publisher<bool> lockChanges() const override { return never.publisher(); }
        Subject<bool> never;
    };
    static Quiet quiet;
    return quiet;
}
