#pragma once

// A login item in memory: `enabled` is the session's state, `failure` (when
// set) makes every change fail with that text and leave the state, and
// `calls` records each change asked for.

#include "Platform/LoginItem.h"

#include <vector>

class FakeLoginItem final : public LoginItem {
public:
    bool enabled = false;
    std::optional<std::string> failure;
    std::vector<bool> calls;

    bool isEnabled() override { return enabled; }
    std::optional<std::string> setEnabled(bool value) override {
        calls.push_back(value);
        if (failure) return failure;
        enabled = value;
        return std::nullopt;
    }
};
