#pragma once

#include "Services/Island/FeatureModule.h"

// The notifications section. A stand-in until its feature lands: the section's id,
// title, symbol, size and keyboard need, an empty view and no activation.
class NotificationsModule final : public BasicFeatureModule {
public:
    NotificationsModule() : BasicFeatureModule({"notifications", "Notifications", "bell.fill", SectionSizeClass::large, false}) {}
};
