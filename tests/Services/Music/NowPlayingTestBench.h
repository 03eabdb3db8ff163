#pragma once

// A now-playing service on the virtual clock with every backend faked: the
// adapter child is scripted (its lines and exit come through the queue, as
// the real line reader delivers them), decodings wait for the test.

#include "Services/Music/NowPlayingService.h"

#include "Platform/Fake/FakeArtworkDecoder.h"
#include "Platform/Fake/FakePlayerNotificationSource.h"
#include "Platform/Fake/FakePlayerScriptRunner.h"
#include "Platform/Fake/FakeWindowList.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/LogCapture.h"
#include "Platform/Fake/VirtualMainQueue.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

// The children the service made, in order.
class ScriptedChildren {
public:
    struct Child {
        LineStreamChild::Spec spec;
        LineStreamChild::LineHandler onLine;
        LineStreamChild::ExitHandler onExit;
        bool started = false;
        bool stopped = false;
        Date startedAt;
        int32_t pid = 0;
        std::vector<std::string> sent;
    };

    explicit ScriptedChildren(VirtualMainQueue& queue) : queue_(queue) {}

    LineStreamChild::Factory factory() {
        return [this](LineStreamChild::Spec spec, LineStreamChild::LineHandler onLine, LineStreamChild::ExitHandler onExit) {
            auto child = std::make_shared<Child>();
            child->spec = std::move(spec);
            child->onLine = std::move(onLine);
            child->onExit = std::move(onExit);
            child->pid = 1000 + static_cast<int32_t>(children.size());
            children.push_back(child);
            return std::make_unique<Scripted>(*this, child);
        };
    }

    // What a child started from now on does at once (e.g. exit).
    std::function<void(ScriptedChildren&, const std::shared_ptr<Child>&)> onStart;
    std::error_code startError;
    std::vector<std::shared_ptr<Child>> children;

    Child& last() { return *children.back(); }
    std::vector<Date> startTimes() const {
        std::vector<Date> out;
        for (const auto& c : children)
            if (c->started) out.push_back(c->startedAt);
        return out;
    }

    // Delivers through the queue, as the line reader does.
    void emit(const std::shared_ptr<Child>& child, const std::string& line) {
        queue_.post([child, line] { child->onLine(line); });
    }
    void exit(const std::shared_ptr<Child>& child, int32_t status) {
        queue_.post([child, status] { child->onExit(status); });
    }
    void emit(const std::string& line) {
        emit(children.back(), line);
        queue_.runDue();
    }

private:
    class Scripted final : public LineStreamChild {
    public:
        Scripted(ScriptedChildren& owner, std::shared_ptr<Child> child) : owner_(owner), child_(std::move(child)) {}
        std::error_code start() override {
            if (owner_.startError) return owner_.startError;
            child_->started = true;
            child_->startedAt = owner_.queue_.now();
            if (owner_.onStart) owner_.onStart(owner_, child_);
            return {};
        }
        void send(std::string_view line) override {
            if (child_->started && !child_->stopped) child_->sent.emplace_back(line);
        }
        void stop() override { child_->stopped = true; }
        int32_t pid() const override { return child_->started ? child_->pid : 0; }

    private:
        ScriptedChildren& owner_;
        std::shared_ptr<Child> child_;
    };

    VirtualMainQueue& queue_;
};

class NowPlayingTestBench : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("korvid-np-service-" + std::to_string(::getpid()) + "-" +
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
    void TearDown() override {
        service.reset();
        std::filesystem::remove_all(folder_);
    }

    NowPlayingService& make() {
        service = std::make_unique<NowPlayingService>(
            NowPlayingService::Backends{queue, children.factory(), decoder, notifications, scripts, windows, workspace},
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
        nlohmann::json line = {{"v", 1}, {"type", "state"}, {"title", "Song"}, {"playing", true}, {"rate", 1},
                               {"elapsed", 100}, {"duration", 200}};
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
