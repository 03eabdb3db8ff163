#pragma once

// What one line of a Claude Code session log means for the activity wings,
// and what applying it to the session tracker changed.

#include "IslandCore/Foundation/Date.h"

#include <optional>
#include <string>
#include <variant>

struct ClaudeEvent {
    // The user submitted a prompt: a turn begins.
    struct Prompt {
        Date at;
        std::optional<std::string> project;
        friend bool operator==(const Prompt&, const Prompt&) = default;
    };
    // The model or a tool produced output inside a turn.
    struct Activity {
        Date at;
        friend bool operator==(const Activity&, const Activity&) = default;
    };
    // The tool recorded the end of a turn, with its own measure of it when given.
    struct TurnEnded {
        Date at;
        std::optional<double> durationMs;
        std::optional<std::string> project;
        friend bool operator==(const TurnEnded&, const TurnEnded&) = default;
    };
    // The user interrupted the turn.
    struct Interrupted {
        Date at;
        friend bool operator==(const Interrupted&, const Interrupted&) = default;
    };

    std::variant<Prompt, Activity, TurnEnded, Interrupted> value;

    friend bool operator==(const ClaudeEvent&, const ClaudeEvent&) = default;
};

struct ClaudeChange {
    // A session that was idle is working now.
    struct Started {
        std::string session;
        friend bool operator==(const Started&, const Started&) = default;
    };
    // A working session's turn ended after `duration` seconds; `notify` when
    // it lasted at least the tracker's minimum alert duration.
    struct Finished {
        std::string session;
        std::optional<std::string> project;
        double duration = 0;
        bool notify = false;
        friend bool operator==(const Finished&, const Finished&) = default;
    };
    // A working session was dropped without a finished turn (interrupted or stale).
    struct Stopped {
        std::string session;
        friend bool operator==(const Stopped&, const Stopped&) = default;
    };

    std::variant<Started, Finished, Stopped> value;

    friend bool operator==(const ClaudeChange&, const ClaudeChange&) = default;
};
