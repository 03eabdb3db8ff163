#pragma once

// The home section's views over the calendars, the utilities and the desktop;
// the section itself has no services of its own.
//
//   HomeFeature home({calendar.calendar(), battery, workspace, weather, downloads, keepAwake});

#include "App/Features/Feature.h"
#include "Features/Home/HomeView.h"

class HomeFeature final : public Feature {
public:
    explicit HomeFeature(HomeServices services) : services_(services) {}

    void registerViews(FeatureRegistry& registry) override;

private:
    HomeServices services_;
};
