#pragma once

// Runs transport scripts addressed to a player application (the Spotify
// scripting interface of the original desktop). Scripts run one at a time, in
// the order given, away from the caller's thread.
//
// Linux has no such scripting: Spotify's Linux client is driven over MPRIS by
// the now-playing adapter, so unavailable() is what the application uses;
// FakePlayerScriptRunner records scripts in tests.

#include <cstdint>
#include <functional>
#include <string>

class PlayerScriptRunner {
public:
    struct Result {
        bool ok = false;
        int64_t errorNumber = 0;  // the script error's number; 0 when it has none
    };
    using Completion = std::function<void(Result)>;

    virtual ~PlayerScriptRunner() = default;

    // Runs `script`; `completion` gets the result on any thread.
    virtual void run(std::string script, Completion completion) = 0;

    // A runner that fails every script at once, with error number 0.
    static PlayerScriptRunner& unavailable();
};
