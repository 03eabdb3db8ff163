#pragma once

// Records holds and releases; a hold fails with `holdError` while it is not 0.

#include "Platform/IdleInhibitor.h"

#include <optional>
#include <string>
#include <vector>

class FakeIdleInhibitor final : public IdleInhibitor {
public:
    int hold(bool display) override {
        calls.push_back(display ? "hold display" : "hold system");
        if (holdError != 0) return holdError;
        held = display;
        return 0;
    }
    void release() override {
        calls.emplace_back("release");
        held.reset();
    }

    // The kind held now (true: display), none while nothing is held.
    std::optional<bool> held;
    int holdError = 0;
    std::vector<std::string> calls;
};
