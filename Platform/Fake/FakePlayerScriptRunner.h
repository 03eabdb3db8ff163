#pragma once

// Records every script and answers each with `result`, at once.

#include "Platform/PlayerScriptRunner.h"

#include <mutex>
#include <vector>

class FakePlayerScriptRunner final : public PlayerScriptRunner {
public:
    void run(std::string script, Completion completion) override {
        Result answer;
        {
            std::lock_guard lock(mutex_);
            scripts_.push_back(std::move(script));
            answer = result_;
        }
        if (completion) completion(answer);
    }

    void setResult(Result result) {
        std::lock_guard lock(mutex_);
        result_ = result;
    }
    std::vector<std::string> scripts() const {
        std::lock_guard lock(mutex_);
        return scripts_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> scripts_;
    Result result_{true, 0};
};
