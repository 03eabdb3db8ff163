#pragma once

// One feature of the running application, as main() lists it: made over the
// backends App/ gives it (its constructor), it owns its services, may give
// the island its own section module (made over those services), registers
// its views once the registry exists, starts once the event loop runs (in
// the list's order) and stops in the quit, the features in the reverse order
// of the list. Main thread only.

#include "Services/Island/FeatureRegistry.h"

class Feature {
public:
    virtual ~Feature() = default;

    // The section module that takes the standard one's place; null: the standard one.
    virtual FeatureRegistry::ModuleRef module() { return nullptr; }
    // Gives the registry the feature's view factories.
    virtual void registerViews(FeatureRegistry& /*registry*/) {}
    // Once the event loop runs and the island has started, in the list's order.
    virtual void start() {}
    // The quit's step: gives back what the feature changed outside Korvid.
    virtual void stop() {}
};
