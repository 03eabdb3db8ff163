#pragma once

// The Claude Code sessions that are working on a turn. Events are applied in
// the order their lines appear in each session's log; a prompt makes an idle
// session working, a turn end, an interruption or expire() makes it idle
// again. Every time comes from the lines or from the caller.

#include "IslandCore/AIUsage/ClaudeEvent.h"
#include "IslandCore/Foundation/Date.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class ClaudeSessionTracker {
public:
    struct Working {
        Date since;  // when the current turn began
        Date lastActivity;  // the latest moment the session was seen doing something
        std::optional<std::string> project;
        friend bool operator==(const Working&, const Working&) = default;
    };

    // The earliest working session's start and project, and how many work.
    struct Headline {
        Date since;
        std::optional<std::string> project;
        int64_t count = 0;
        friend bool operator==(const Headline&, const Headline&) = default;
    };

    // Turns lasting at least `minimumAlertDuration` seconds notify; a session
    // quiet for more than `staleAfter` seconds is dropped by expire().
    ClaudeSessionTracker(double minimumAlertDuration, double staleAfter)
        : minimumAlertDuration_(minimumAlertDuration), staleAfter_(staleAfter) {}

    // Applies one event of `session`; the change it caused, if any.
    std::vector<ClaudeChange> apply(const ClaudeEvent& event, const std::string& session);
    // Drops every session whose last activity is more than staleAfter before
    // `now`; one Stopped change each, by session id.
    std::vector<ClaudeChange> expire(Date now);

    std::optional<Headline> headline() const;

    const std::map<std::string, Working>& working() const { return working_; }
    double minimumAlertDuration() const { return minimumAlertDuration_; }
    double staleAfter() const { return staleAfter_; }

    friend bool operator==(const ClaudeSessionTracker&, const ClaudeSessionTracker&) = default;

private:
    std::map<std::string, Working> working_;
    double minimumAlertDuration_;
    double staleAfter_;
};
