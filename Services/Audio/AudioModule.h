#pragma once

#include "Services/Island/FeatureModule.h"

#include <functional>

// The sound section: the default output with its volume, the device lists
// and the per-app mixer. Joining the island's sections starts the device and
// mixer services (both ignore later starts); leaving them stops nothing.
class AudioModule final : public BasicFeatureModule {
public:
    // `startServices` runs at every activation (the application's starts the
    // device service and then the mixer); empty: nothing to start.
    explicit AudioModule(std::function<void()> startServices = {});

    void setActive(bool active) override;

private:
    std::function<void()> startServices_;
};
