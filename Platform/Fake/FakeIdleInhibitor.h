#pragma once

// Records holds and releases, and answers each hold on the main queue
// `answerDelay` seconds (of the queue's clock) after it was asked: refused
// with `holdError` as it was at the hold() while that is not 0, else taken.
// As with every inhibitor, a hold() or release() supersedes the holds asked
// before it (their answers never come) and ends what was held.

#include "Platform/IdleInhibitor.h"
#include "Platform/MainQueue.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class FakeIdleInhibitor final : public IdleInhibitor {
public:
    explicit FakeIdleInhibitor(MainQueue& queue) : queue_(queue) {}
    ~FakeIdleInhibitor() override { answer_.cancel(); }
    FakeIdleInhibitor(const FakeIdleInhibitor&) = delete;
    FakeIdleInhibitor& operator=(const FakeIdleInhibitor&) = delete;

    void hold(bool display, std::function<void(int)> completion) override {
        calls.push_back(display ? "hold display" : "hold system");
        supersede();
        const uint64_t request = requests_;
        answer_ = queue_.postAfter(answerDelay,
                                   [this, request, display, error = holdError, completion = std::move(completion)] {
                                       if (request != requests_) return;
                                       asked_ = false;
                                       if (error == 0) held = display;
                                       completion(error);
                                   });
        asked_ = true;
    }
    void release() override {
        calls.emplace_back("release");
        supersede();
    }

    // Whether a hold was asked for and is not answered (nor superseded) yet.
    bool answering() const { return asked_; }

    // The kind held now (true: display), none while nothing is held.
    std::optional<bool> held;
    int holdError = 0;
    // Seconds from a hold() to its answer.
    double answerDelay = 0;
    std::vector<std::string> calls;

private:
    void supersede() {
        ++requests_;
        answer_.cancel();
        asked_ = false;
        held.reset();
    }

    MainQueue& queue_;
    uint64_t requests_ = 0;
    bool asked_ = false;
    WorkItem answer_;
};
