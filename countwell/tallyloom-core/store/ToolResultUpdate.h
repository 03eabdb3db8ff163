#pragma once

#include <string>

namespace tallyloom {

// The outcome of a tool call that arrives after the call itself.
struct ToolResultUpdate {
    std::string key;
    bool failed = false;
};

}  // namespace tallyloom
