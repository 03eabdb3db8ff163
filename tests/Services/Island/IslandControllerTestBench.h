#pragma once

// The island controller on the virtual clock: a 1920 × 1080 screen, a
// recording window host, fake pointer, screens, window list, desktop and
// event monitors, a probe file in a temporary folder, and seven sections
// whose modules record their activation.

#include "Platform/Fake/FakeDesktopActivity.h"
#include "Platform/Fake/FakeDragPasteboard.h"
#include "Platform/Fake/FakeEventMonitorBackend.h"
#include "Platform/Fake/FakeHotKeyRegistrar.h"
#include "Platform/Fake/FakeOwnWindows.h"
#include "Platform/Fake/FakePointer.h"
#include "Platform/Fake/FakeScreens.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/FakeWindowList.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Published.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Island/IslandCommands.h"
#include "Services/Island/IslandController.h"
#include "Services/Island/LiveActivityCenter.h"
#include "IslandCore/Profiles/ProfileSet.h"
#include "Platform/Fake/FakeAudioHardware.h"
#include "Platform/Fake/FakeCameraActivity.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Services/Profiles/ContextService.h"
#include "Services/Profiles/ProfileService.h"
#include "Services/Settings/SettingsWindowController.h"
#include "Services/Shell/DragTracker.h"
#include "Services/Shell/HotKeyCenter.h"
#include "Settings/SettingsStore.h"
#include "tests/Services/Island/RecordingIslandHost.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace IslandControllerTesting {

namespace fs = std::filesystem;

// A section whose module records every setActive and may publish a badge.
class TestModule final : public BasicFeatureModule {
public:
    TestModule(std::string id, SectionSizeClass sizeClass, bool keyboard)
        : BasicFeatureModule({id, id, id + ".symbol", sizeClass, keyboard}) {}

    void setActive(bool active) override { activations.push_back(active); }
    std::optional<Publisher<int64_t>> badgePublisher() const override {
        if (!badge) return std::nullopt;
        return badge->publisher();
    }

    std::vector<bool> activations;
    std::shared_ptr<Published<int64_t>> badge;
};

class IslandControllerBench : public ::testing::Test {
protected:
    static constexpr double kScreenWidth = 1920;
    static constexpr double kScreenHeight = 1080;

    IslandControllerBench() {
        std::string pattern = (fs::temp_directory_path() / "korvid-island-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder = pattern;
        screens.setScreens({FakeScreens::screen("screen", 1, Rect(0, 0, kScreenWidth, kScreenHeight))});
        for (const auto& [id, sizeClass, keyboard] : std::vector<std::tuple<std::string, SectionSizeClass, bool>>{
                 {"home", SectionSizeClass::regular, false},
                 {"music", SectionSizeClass::regular, false},
                 {"shelf", SectionSizeClass::regular, false},
                 {"clipboard", SectionSizeClass::large, true},
                 {"timer", SectionSizeClass::regular, false},
                 {"calendar", SectionSizeClass::wide, false},
                 {"notes", SectionSizeClass::regular, true},
             }) {
            auto module = std::make_shared<TestModule>(id, sizeClass, keyboard);
            modules[id] = module;
            moduleList.push_back(module);
        }
        registry = std::make_unique<FeatureRegistry>(moduleList);
        settings = std::make_unique<SettingsStore>(defaults, folder);
        ProfileSet set{
            {IslandProfile{
                 "work", "Work", "briefcase", std::vector<std::string>{"calendar", "notes"}, std::string("notes"), {}},
             IslandProfile{"play", "Play", "gamecontroller", std::nullopt, std::nullopt, {}}},
            {}};
        std::ofstream(folder / "profiles.json") << set.toJson().dump();
        context = std::make_unique<ContextService>(ContextService::Sources{queue, *settings, desktop, workspace, audio,
                                                                           cameras, screens, std::nullopt, std::nullopt,
                                                                           std::nullopt, std::nullopt});
        profileService = std::make_unique<ProfileService>(
            ProfileService::Backends{queue, *settings, activities, *context, folder / "profiles.json"});
    }

    ~IslandControllerBench() override {
        controller.reset();
        profileService.reset();
        // The command surface is the process's; its hooks go back to their defaults.
        IslandCommands& commands = IslandCommands::shared();
        commands.dismiss = nullptr;
        commands.present = nullptr;
        commands.open = nullptr;
        commands.isOpen = nullptr;
        commands.currentSection = nullptr;
        commands.sections = nullptr;
        commands.onStateChange = nullptr;
        queue.advance(5);
        if (!folder.empty()) fs::remove_all(folder);
    }

    void makeController() {
        IslandController::Backends backends{
            queue,
            screens,
            pointer,
            windows,
            desktop,
            monitors,
            activities,
            *profileService,
            dragTracker,
            settingsWindow,
            [this](IslandViewModel& model, FeatureRegistry&, IslandActions actions, SatelliteActions satellites) {
                auto made = std::make_unique<RecordingIslandHost>(model, actions, satellites);
                host = made.get();
                return made;
            },
            IslandController::ShelfLink{[this](bool targeted) { shelfTargeted.push_back(targeted); },
                                        [this] { ++shelfBecameVisible; },
                                        [this](const PasteboardContents&) { return ++shelfDrops, true; }},
            [this] { return reduceMotion; },
            [this](std::function<void()> onPress) {
                return hotKeys.holdKey(IslandController::kEscapeKeyCode, std::move(onPress));
            },
            ownWindows};
        controller = std::make_unique<IslandController>(*settings, *registry, std::move(backends),
                                                        IslandProbe(folder / "probe.jsonl"));
    }

    // Makes and starts the controller; the pointer rests far from the island.
    void start() {
        pointer.moveTo({960, 700});
        makeController();
        controller->start();
        queue.runDue();
    }

    // Moves the pointer to a point in island coordinates (origin bottom left)
    // and reports the move as the global monitor would.
    void moveTo(Point island) {
        pointer.moveTo({island.x, kScreenHeight - island.y});
        EventMonitorEvent event;
        event.type = EventMonitorEventType::mouseMoved;
        event.x = island.x;
        event.y = kScreenHeight - island.y;
        monitors.sendGlobal(event);
    }
    void moveOntoIsland() { moveTo({960, 1070}); }
    void moveAway() { moveTo({960, 400}); }

    std::vector<nlohmann::json> probeLines() const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(folder / "probe.jsonl");
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    std::vector<nlohmann::json> eventLines() const {
        std::vector<nlohmann::json> events;
        for (const auto& line : probeLines())
            if (line["kind"] == "event") events.push_back(line);
        return events;
    }
    void clearProbe() const { fs::remove(folder / "probe.jsonl"); }

    IslandPresentation presentation() const { return controller->machine().presentation(); }
    std::optional<std::string> section() const { return controller->machine().selectedSection(); }

    fs::path folder;
    VirtualMainQueue queue;
    ScopedShared<MainQueue> queueShared{queue};
    FakeUserDefaults defaults;
    FakeScreens screens;
    FakePointer pointer;
    FakeWindowList windows;
    FakeDesktopActivity desktop;
    FakeEventMonitorBackend monitors;
    // The system-wide keys: the island holds Escape through them.
    FakeHotKeyRegistrar hotKeyRegistrar;
    HotKeyCenter hotKeys{hotKeyRegistrar};
    // Korvid's other windows: none has the keyboard and no dialog shows.
    FakeOwnWindows ownWindows;
    FakeEventMonitorBackend trackerMonitors;
    FakeDragPasteboard dragPasteboard;
    DragTracker dragTracker{trackerMonitors, dragPasteboard};
    LiveActivityCenter activities{queue};
    SettingsWindowController settingsWindow;
    // Profiles "work" and "play" before the built-ins, and no rules.
    FakeWorkspace workspace;
    FakeAudioHardware audio{queue};
    FakeCameraActivity cameras;
    std::unique_ptr<ContextService> context;
    std::unique_ptr<ProfileService> profileService;
    ProfileService& profiles() { return *profileService; }
    std::map<std::string, std::shared_ptr<TestModule>> modules;
    std::vector<FeatureRegistry::ModuleRef> moduleList;
    std::unique_ptr<FeatureRegistry> registry;
    std::unique_ptr<SettingsStore> settings;
    std::vector<bool> shelfTargeted;
    int shelfBecameVisible = 0;
    int shelfDrops = 0;
    bool reduceMotion = false;
    RecordingIslandHost* host = nullptr;
    std::unique_ptr<IslandController> controller;
};

}  // namespace IslandControllerTesting
