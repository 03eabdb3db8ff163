// The timer feature as the application wires it: its own section module over
// its service, and its views.

#include "App/Features/TimerFeature.h"
#include "Platform/Fake/FakeSessionEvents.h"
#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Settings/SettingsStore.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

TEST(TimerFeatureTest, ItsModuleTakesTheSectionsPlaceAndActivatesItsService) {
    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    TempFolder support;
    SettingsStore settings(defaults, support.path());
    LiveActivityCenter activities(queue);
    FakeSoundPlayer sounds;
    FakeSessionEvents session;
    TimerFeature feature({queue, defaults, settings, activities, sounds, session});

    const FeatureRegistry::ModuleRef own = feature.module();
    FeatureRegistry registry(FeatureRegistry::makeModules({own}));
    EXPECT_EQ(registry.module("timer"), own);
    EXPECT_EQ(registry.ids(), FeatureRegistry(FeatureRegistry::makeModules()).ids());  // same sections, same order
    feature.registerViews(registry);
    EXPECT_TRUE(own->hasViewFactory());

    EXPECT_FALSE(feature.timers().isActive());
    own->setActive(true);
    EXPECT_TRUE(feature.timers().isActive());
    own->setActive(false);
    EXPECT_FALSE(feature.timers().isActive());
}
