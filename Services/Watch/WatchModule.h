#pragma once

// The region watch section: its identity, and the watch service's
// activation, which runs the sampling loop and its wings. Its views (the
// watch list, compact and full) are Features/Watch's.

#include "Services/Island/FeatureModule.h"

class WatchService;

class WatchModule final : public BasicFeatureModule {
public:
    // Without a service (the registry's standard module) activation does
    // nothing. The service must outlive the module.
    explicit WatchModule(WatchService* service = nullptr)
        : BasicFeatureModule({"watch", "Watch", "eye.fill", SectionSizeClass::large, false}), service_(service) {}
    void setActive(bool active) override;

private:
    WatchService* service_;
};
