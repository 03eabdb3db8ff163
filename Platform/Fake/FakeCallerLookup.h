#pragma once

// Answers every lookup with `answer`, through the given queue (or, with
// `holdAnswers`, keeps the completions until the test calls answerAll()).

#include "Platform/CallerLookup.h"
#include "Platform/MainQueue.h"

#include <utility>
#include <vector>

class FakeCallerLookup final : public CallerLookup {
public:
    explicit FakeCallerLookup(MainQueue& queue) : queue_(queue) {}

    void lookup(uint16_t callerPort, uint16_t serverPort, std::function<void(CallerInfo)> completion) override {
        asked.emplace_back(callerPort, serverPort);
        if (holdAnswers) {
            held_.push_back(std::move(completion));
            return;
        }
        queue_.post([completion = std::move(completion), info = answer] { completion(info); });
    }

    void answerAll() {
        auto held = std::move(held_);
        held_.clear();
        for (auto& completion : held) completion(answer);
    }

    CallerInfo answer;
    bool holdAnswers = false;
    std::vector<std::pair<uint16_t, uint16_t>> asked;

private:
    MainQueue& queue_;
    std::vector<std::function<void(CallerInfo)>> held_;
};
