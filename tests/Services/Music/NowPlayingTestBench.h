#pragma once

// A now-playing service on the virtual clock with every backend faked: the
// adapter child is scripted (its lines and exit come through the queue, as
// the real line reader delivers them), decodings wait for the test.
// NowPlayingBench is the service with its fakes and folder (setUp makes the
// folder, tearDown removes it), for a fixture that holds one among other
// things; NowPlayingTestBench is a fixture that is one.

#include "Services/Music/NowPlayingService.h"

#include "Platform/Fake/FakeArtworkDecoder.h"
#include "Platform/Fake/FakePlayerNotificationSource.h"
#include "Platform/Fake/FakePlayerScriptRunner.h"
#include "Platform/Fake/FakeWindowList.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/LogCapture.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "tests/Services/Shell/ScriptedChildren.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

class NowPlayingBench {
public:
    void setUp() {
        folder_ =
            std::filesystem::temp_directory_path() / ("korvid-np-service-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "bin");
        std::filesystem::create_directories(folder_ / "lib");
        std::filesystem::create_directories(folder_ / "support");
        std::ofstream(folder_ / "bin/korvid-np-host") << "";
        std::ofstream(folder_ / "lib/libKorvidNowPlaying.so") << "";
        configuration.adapter = NowPlayingService::AdapterPaths::beside(folder_ / "bin");
        configuration.supportFolder = folder_ / "support";
        configuration.videoWatchLogEnabled = [this] { return watchLogSetting; };
        configuration.calendar = [] { return Calendar("Europe/Berlin"); };
    }
    void tearDown() {
        service.reset();
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    NowPlayingService& make() {
        service = std::make_unique<NowPlayingService>(
            NowPlayingService::Backends{queue, childFactory ? childFactory : children.factory(), decoder, notifications,
                                        scripts, windows, workspace},
            configuration);
        return *service;
    }
    NowPlayingService& started() {
        make().start();
        queue.runDue();
        return *service;
    }

    // A state line with the given members added to a playing track.
    static std::string state(nlohmann::json members = nlohmann::json::object()) {
        nlohmann::json line = {{"v", 1},    {"type", "state"}, {"title", "Song"}, {"playing", true},
                               {"rate", 1}, {"elapsed", 100},  {"duration", 200}};
        for (auto& [key, value] : members.items()) {
            if (value.is_null())
                line.erase(key);
            else
                line[key] = value;
        }
        return line.dump();
    }
    std::vector<std::string> music() const { return logs.messages("music"); }
    bool logged(const std::string& message) const {
        auto lines = music();
        return std::find(lines.begin(), lines.end(), message) != lines.end();
    }
    std::filesystem::path supportFile(const std::string& name) const { return folder_ / "support" / name; }

    LogCapture logs;
    VirtualMainQueue queue;
    ScriptedChildren children{queue};
    // The service's children, when not straight from `children` (a wrapper over its factory).
    LineStreamChild::Factory childFactory;
    FakeArtworkDecoder decoder;
    FakePlayerNotificationSource notifications;
    FakePlayerScriptRunner scripts;
    FakeWindowList windows;
    FakeWorkspace workspace;
    NowPlayingService::Configuration configuration;
    bool watchLogSetting = false;
    std::unique_ptr<NowPlayingService> service;
    std::filesystem::path folder_;
};

class NowPlayingTestBench : public ::testing::Test, public NowPlayingBench {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override { tearDown(); }
};
