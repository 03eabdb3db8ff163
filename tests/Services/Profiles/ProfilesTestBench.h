#pragma once

// A context sampler and a profile service over fakes, a virtual clock and a
// temporary support folder.

#include "IslandCore/Profiles/ProfileSet.h"
#include "Platform/Fake/FakeAudioHardware.h"
#include "Platform/Fake/FakeCameraActivity.h"
#include "Platform/Fake/FakeDesktopActivity.h"
#include "Platform/Fake/FakeFileChooser.h"
#include "Platform/Fake/FakeScreens.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Profiles/ContextService.h"
#include "Services/Profiles/ProfileService.h"
#include "Settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace ProfilesTesting {

namespace fs = std::filesystem;

class ProfilesBench : public ::testing::Test {
protected:
    ProfilesBench() {
        std::string pattern = (fs::temp_directory_path() / "korvid-profiles-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder = pattern;
        settings = std::make_unique<SettingsStore>(defaults, folder);
        screens.setScreens({FakeScreens::screen("eDP-1", 1, Rect(0, 0, 1920, 1080))});
        DesktopEntry code;
        code.id = "code";
        code.name = "Visual Studio Code";
        code.startupWMClass = "Code";
        workspace.install(code);
        DesktopEntry vlc;
        vlc.id = "vlc";
        vlc.name = "VLC media player";
        workspace.install(vlc);
    }
    ~ProfilesBench() override {
        service.reset();
        context.reset();
        if (!folder.empty()) fs::remove_all(folder);
    }

    fs::path file() const { return folder / "profiles.json"; }
    void writeFile(const std::string& text) const { std::ofstream(file()) << text; }
    std::string readFile(const fs::path& path) const {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void makeContext() {
        context = std::make_unique<ContextService>(
            ContextService::Sources{queue, *settings, desktop, workspace, audio, cameras, screens, battery.publisher(),
                                    events.publisher(), mediaKind.publisher(), playing.publisher()});
    }
    void makeService() {
        if (!context) makeContext();
        service = std::make_unique<ProfileService>(ProfileService::Backends{
            queue, *settings, activities, *context, file(), &files, [] { return Calendar::utc(); }});
    }
    void start() {
        if (!service) makeService();
        service->start();
        queue.runDue();
    }

    // An application comes to the front, as X11 names it.
    void front(const std::string& wmClass) { desktop.activate(WindowIdentity{42, "", "", "xterm", wmClass}); }

    // A wing of no section at `priority`.
    void postWing(const std::string& id, int64_t priority, std::optional<double> autoDismiss = std::nullopt) {
        LiveActivity activity;
        activity.id = id;
        activity.wingWidth = 40;
        activities.post(std::move(activity), priority, autoDismiss);
    }
    std::optional<int64_t> queuedPriority(const std::string& id) const {
        for (const auto& entry : activities.queue().entries())
            if (entry.id == id) return entry.priority;
        return std::nullopt;
    }

    fs::path folder;
    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    std::unique_ptr<SettingsStore> settings;
    FakeDesktopActivity desktop;
    FakeWorkspace workspace;
    FakeAudioHardware audio{queue};
    FakeCameraActivity cameras;
    FakeScreens screens;
    FakeFileChooser files;
    Published<std::optional<BatteryReading>> battery;
    Published<std::vector<AgendaEvent>> events;
    Published<MediaKind> mediaKind{MediaKind::unknown};
    Published<bool> playing{false};
    LiveActivityCenter activities{queue};
    std::unique_ptr<ContextService> context;
    std::unique_ptr<ProfileService> service;
};

}  // namespace ProfilesTesting
