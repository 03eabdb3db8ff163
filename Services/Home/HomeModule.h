#pragma once

#include "Services/Island/FeatureModule.h"

// The home section: time and date, weather, battery and the next meeting
// (and, in the full view, downloads and keep-awake). It has no state and
// starts nothing: its views observe the shared calendar, battery, weather,
// downloads and keep-awake services, which run on their own. Its views
// register their factory under "home".
class HomeModule final : public BasicFeatureModule {
public:
    HomeModule() : BasicFeatureModule({"home", "Home", "house.fill", SectionSizeClass::regular, false}) {}
};
