#pragma once

// The file shelf section: a thin adapter between the island and the shelf
// store. Activation loads the store (once) and starts the floating panel's
// triggers; deactivation hides the panel. The badge is the number of
// top-level items, sent again only when it changes.

#include "Services/Island/FeatureModule.h"

class ShelfModule final : public BasicFeatureModule {
public:
    ShelfModule() : BasicFeatureModule({"shelf", "Shelf", "tray.full.fill", SectionSizeClass::wide, false}) {}

    void setActive(bool active) override;
    std::optional<Publisher<int64_t>> badgePublisher() const override;
};
