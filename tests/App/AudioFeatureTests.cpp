// The sound feature as the application wires it: its own section module over
// its services, its views, and its step of the quit.

#include "App/Features/AudioFeature.h"
#include "Platform/Fake/FakeAudioHardware.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

TEST(AudioFeatureTest, ItsModuleTakesTheSectionsPlaceAndStartsItsServicesWhenTheSectionJoins) {
    VirtualMainQueue queue;
    FakeAudioHardware hardware(queue);
    FakeUserDefaults defaults;
    FakeWorkspace workspace;
    TempFolder support;
    AudioFeature feature({hardware, queue, defaults, workspace, support.path()});
    AudioHardwareState state;
    AudioDeviceState sink;
    sink.name = "speakers";
    sink.description = "Speakers";
    state.sinks = {sink};
    state.defaultSink = "speakers";
    state.available = true;
    hardware.setState(state);

    const FeatureRegistry::ModuleRef own = feature.module();
    FeatureRegistry registry(FeatureRegistry::makeModules({own}));
    EXPECT_EQ(registry.module("audio"), own);
    EXPECT_EQ(registry.ids(), FeatureRegistry(FeatureRegistry::makeModules()).ids());  // same sections, same order
    feature.registerViews(registry);
    EXPECT_TRUE(own->hasViewFactory());

    // Nothing follows the sound server until the section joins the island;
    // a quit before that has nothing to give back.
    feature.stop();
    queue.runDue();
    EXPECT_FALSE(feature.audio().isListening());
    own->setActive(true);
    queue.runDue();
    EXPECT_TRUE(feature.audio().isListening());
    ASSERT_EQ(feature.audio().outputs.value().size(), 1u);
    EXPECT_EQ(feature.audio().outputs.value().front().name, "Speakers");
    EXPECT_TRUE(feature.mixer().available.value());
    feature.stop();
}
