#pragma once

// The file shelf section: a thin adapter between the island and the shelf
// store. Activation loads the store (once) and starts the floating panel's
// triggers; deactivation hides the panel. The badge is the number of
// top-level items, sent again only when it changes.

#include "Services/Island/FeatureModule.h"

class ShelfPanelController;
class ShelfService;

class ShelfModule final : public BasicFeatureModule {
public:
    // Without a shelf (the registry's standard module) activation does
    // nothing and there is no badge. Both must outlive the module.
    explicit ShelfModule(ShelfService* shelf = nullptr, ShelfPanelController* panel = nullptr)
        : BasicFeatureModule({"shelf", "Shelf", "tray.full.fill", SectionSizeClass::wide, false}),
          shelf_(shelf),
          panel_(panel) {}

    void setActive(bool active) override;
    std::optional<Publisher<int64_t>> badgePublisher() const override;

private:
    ShelfService* shelf_;
    ShelfPanelController* panel_;
};
