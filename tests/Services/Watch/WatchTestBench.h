#pragma once

// A watch service over Fakes on a virtual clock: windows from a
// FakeWindowList, pictures from a FakeWindowCapture, texts from a
// FakeTextRecognizer, files in a temporary support folder. Screen work runs
// at once on the main thread unless `holdScreenWork` keeps it for release().

#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeTextRecognizer.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/FakeWindowCapture.h"
#include "Platform/Fake/FakeWindowList.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Subject.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Timers/TimerService.h"
#include "Services/Watch/PlatformWatchScreen.h"
#include "Services/Watch/WatchService.h"
#include "Settings/SettingsStore.h"

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

class WatchTestBench {
public:
    WatchTestBench() {
        std::filesystem::create_directories(support);
        make();
    }
    ~WatchTestBench() {
        service.reset();
        timers.reset();
        std::filesystem::remove_all(support);
    }

    void make() {
        service.reset();
        WatchService::Backends backends{
            .queue = queue, .activities = center, .screen = screen, .sounds = sounds, .workspace = workspace};
        backends.timer = [this] { return timers.get(); };
        backends.screenCaptureAllowed = [this] { return allowed; };
        backends.requestScreenCapture = [this] { return allowed; };
        backends.sleepChanges = sleep.publisher();
        backends.lockChanges = lock.publisher();
        backends.supportFolder = support;
        backends.shortcutsFolder = support / "Shortcuts";
        backends.background = [this](std::function<void()> job) {
            if (holdScreenWork)
                held.push_back(std::move(job));
            else
                job();
        };
        backends.newID = [this] {
            UUID id;
            id.bytes[15] = static_cast<std::uint8_t>(++ids);
            return id;
        };
        service = std::make_unique<WatchService>(std::move(backends));
    }

    void makeTimers() { timers = std::make_unique<TimerService>(queue, defaults, settings, center, sounds); }

    // Runs the screen work kept so far (and what it posts).
    void release() {
        while (!held.empty()) {
            auto job = std::move(held.front());
            held.pop_front();
            job();
        }
        queue.runDue();
    }

    // A window of application `app` (class and desktop id) with a uniform picture.
    void showWindow(std::uint64_t id, std::string title, std::string app = "term", bool onScreen = true) {
        WindowInfo info;
        info.sample.id = id;
        info.sample.bounds = Rect(0, 0, 400, 300);
        info.title = std::move(title);
        info.windowClass = app;
        info.onScreen = onScreen;
        std::erase_if(shown, [&](const WindowInfo& w) { return w.sample.id == id; });
        shown.push_back(info);
        windows.setAllWindows(shown);
        paint(id, 128);
    }
    void closeWindow(std::uint64_t id) {
        std::erase_if(shown, [&](const WindowInfo& w) { return w.sample.id == id; });
        windows.setAllWindows(shown);
        capture.removePicture(id);
    }
    void paint(std::uint64_t id, std::uint8_t grey) {
        RasterImage picture;
        picture.width = 400;
        picture.height = 300;
        picture.bands = 4;
        picture.pixels.assign(400 * 300 * 4, grey);
        capture.setPicture(id, std::move(picture));
    }

    RegionWatch watchOf(std::uint64_t window, WatchRule rule, std::string name = "Build", double interval = 1.5) {
        RegionWatch watch;
        watch.id.bytes[0] = static_cast<std::uint8_t>(++watchCount);
        watch.name = std::move(name);
        watch.appBundleID = "term";
        watch.appName = "term";
        watch.windowTitle = "make";
        watch.windowID = static_cast<std::uint32_t>(window);
        watch.region = Rect(0.1, 0.1, 0.5, 0.2);
        watch.rule = std::move(rule);
        watch.interval = interval;
        return watch;
    }

    void removeAllWatches() {
        const std::vector<RegionWatch> list = service->watches().value();
        for (const RegionWatch& watch : list) service->remove(watch.id);
    }

    std::optional<WatchService::Status> statusOf(const UUID& id) const {
        const auto& statuses = service->statuses().value();
        auto it = statuses.find(id);
        if (it == statuses.end()) return std::nullopt;
        return it->second;
    }
    int64_t capturesOf(std::uint64_t window) const {
        int64_t n = 0;
        for (const auto& r : capture.requests()) n += r.window == window;
        return n;
    }
    bool shows(const std::string& id) const { return center.activities().count(id) > 0; }

    std::string readFile(const std::string& name) const {
        std::ifstream in(support / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void writeFile(const std::string& name, const std::string& text) const {
        std::ofstream(support / name, std::ios::binary) << text;
    }

    std::filesystem::path support =
        std::filesystem::temp_directory_path() /
        ("korvid-watch-" + std::to_string(::getpid()) + "-" + std::to_string(++instances()));
    VirtualMainQueue queue;
    LiveActivityCenter center{queue};
    FakeWindowList windows;
    FakeWindowCapture capture;
    FakeTextRecognizer recognizer;
    FakeWorkspace workspace;
    PlatformWatchScreen screen{windows, capture, recognizer, workspace};
    FakeSoundPlayer sounds;
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, support};
    Subject<bool> sleep;
    Subject<bool> lock;
    bool allowed = true;
    bool holdScreenWork = false;
    std::deque<std::function<void()>> held;
    std::vector<WindowInfo> shown;
    std::unique_ptr<TimerService> timers;
    std::unique_ptr<WatchService> service;

private:
    static int& instances() {
        static int n = 0;
        return n;
    }
    int ids = 0;
    int watchCount = 0;
};
