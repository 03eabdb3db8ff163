#pragma once

// Taps the test completes, with boxes it fills; every build and stop is
// recorded in `events` ("build 7", "stop 7") in the order they happened.

#include "Platform/AppAudioTap.h"

#include <map>
#include <string>
#include <vector>

class FakeAppAudioTaps final : public AppAudioTaps {
public:
    class Tap final : public AppAudioTap {
    public:
        Tap(FakeAppAudioTaps& owner, uint32_t stream) : owner_(owner), stream_(stream) {}
        ~Tap() override { stop(); }
        void stop() override {
            if (stopped_) return;
            stopped_ = true;
            owner_.events.push_back("stop " + std::to_string(stream_));
        }
        LevelBox& box() override { return box_; }
        bool failed() const override { return failed_; }
        bool stopped() const { return stopped_; }
        // The sound server drops the capture.
        void fail() { failed_ = true; }

    private:
        FakeAppAudioTaps& owner_;
        uint32_t stream_;
        LevelBox box_;
        bool stopped_ = false;
        bool failed_ = false;
    };

    struct Build {
        uint32_t stream = 0;
        std::function<void(Result)> completion;
    };

    void build(uint32_t streamIndex, std::function<void(Result)> completion) override {
        events.push_back("build " + std::to_string(streamIndex));
        builds.push_back({streamIndex, std::move(completion)});
    }
    bool descendsFrom(int64_t pid, int64_t ancestor) override {
        for (int64_t at = pid; at > 0;) {
            if (at == ancestor) return true;
            auto parent = parents.find(at);
            if (parent == parents.end()) return false;
            at = parent->second;
        }
        return false;
    }

    // Completes build `index` with a new tap and returns it (it belongs to the receiver).
    Tap* succeed(size_t index) {
        auto tap = std::make_unique<Tap>(*this, builds.at(index).stream);
        Tap* raw = tap.get();
        builds.at(index).completion(std::move(tap));
        return raw;
    }
    void fail(size_t index, std::string reason) { builds.at(index).completion(std::move(reason)); }

    std::vector<Build> builds;
    std::vector<std::string> events;
    std::map<int64_t, int64_t> parents;  // pid → parent pid
};
