#pragma once

// A camera the test drives: configure() succeeds while `hasCamera`; a start
// waits until the test finishes it with finishStart(running), and a stop
// answers a waiting start with false, as the real one does (unless
// `stopAnswersWaitingStarts` is false).

#include "Platform/CameraCapture.h"

#include <string>
#include <utility>
#include <vector>

class FakeCameraCapture final : public CameraCapture {
public:
    bool configure() override {
        calls.push_back("configure");
        return hasCamera;
    }
    void start(std::function<void(bool)> done) override {
        calls.push_back("start");
        pending_.push_back(std::move(done));
    }
    void stop() override {
        calls.push_back("stop");
        running = false;
        if (stopAnswersWaitingStarts) answer(false);
    }
    bool isRunning() const override { return running; }

    // Answers every waiting start; `nowRunning` is what the camera does then.
    void finishStart(bool nowRunning) {
        running = nowRunning;
        answer(nowRunning);
    }
    size_t waitingStarts() const { return pending_.size(); }

    bool hasCamera = true;
    bool running = false;
    // False: a start's answer was already on its way when stop() came, so
    // finishStart() still delivers it.
    bool stopAnswersWaitingStarts = true;
    std::vector<std::string> calls;

private:
    void answer(bool result) {
        auto waiting = std::exchange(pending_, {});
        for (auto& done : waiting) done(result);
    }

    std::vector<std::function<void(bool)>> pending_;
};
