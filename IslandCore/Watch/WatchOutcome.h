#pragma once

// What happens when a watch fires: a sound, the alert wing, and one
// follow-up (open a file, run a Shortcut, start the timer's countdown).
//
// Stored JSON:
//   {"sound": true, "alert": true, "followUp": {"startTimer": {"seconds": 300}}}
// A follow-up is an object with exactly one case name; an outcome whose
// follow-up cannot be read gets none.

#include "IslandCore/Watch/WatchRule.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <variant>

struct WatchFollowUp {
    struct None {
        friend bool operator==(const None&, const None&) = default;
    };
    struct OpenFile {
        std::string path;
        friend bool operator==(const OpenFile&, const OpenFile&) = default;
    };
    struct RunShortcut {
        std::string name;
        friend bool operator==(const RunShortcut&, const RunShortcut&) = default;
    };
    struct StartTimer {
        double seconds = 0;
        friend bool operator==(const StartTimer&, const StartTimer&) = default;
    };

    std::variant<None, OpenFile, RunShortcut, StartTimer> action;

    static WatchFollowUp none() { return {None{}}; }
    static WatchFollowUp openFile(std::string path) { return {OpenFile{std::move(path)}}; }
    static WatchFollowUp runShortcut(std::string name) { return {RunShortcut{std::move(name)}}; }
    static WatchFollowUp startTimer(double seconds) { return {StartTimer{seconds}}; }

    nlohmann::json toJson() const;
    // Throws WatchDecodeError.
    static WatchFollowUp fromJson(const nlohmann::json& json);

    friend bool operator==(const WatchFollowUp&, const WatchFollowUp&) = default;
};

struct WatchOutcome {
    bool sound = true;
    bool alert = true;
    WatchFollowUp followUp;

    nlohmann::json toJson() const;
    // Throws WatchDecodeError when "sound" or "alert" is not a boolean.
    static WatchOutcome fromJson(const nlohmann::json& json);

    friend bool operator==(const WatchOutcome&, const WatchOutcome&) = default;
};
