#pragma once

// Decides which profile is active. The winning rule is the enabled rule
// that holds with the highest priority (the earlier one among equals); its
// profile takes over only after the same rule has kept winning for the hold
// time. A manual choice stays in force while the rule that was winning when
// it was made goes on winning; while paused nothing switches.
//
// Time is the `now` of the snapshots it is given; it reads no clock.
//
//   ProfileEngine engine(3);
//   engine.evaluate(rules, snapshot, paused, calendar);
//   if (auto due = engine.pendingDeadline()) ...   // evaluate again then
//   engine.active().profileID;

#include "IslandCore/Foundation/Calendar.h"
#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Profiles/ContextSnapshot.h"
#include "IslandCore/Profiles/ProfileCondition.h"
#include "IslandCore/Profiles/ProfileRule.h"

#include <optional>
#include <string>
#include <vector>

class ProfileEngine {
public:
    struct Decision {
        std::string profileID = "default";
        // The rule that selected the profile; none for the default profile
        // without a rule and for a manual choice.
        std::optional<std::string> ruleID;
        // From a manual choice until the next switch the engine commits.
        bool manual = false;
        // The conditions that make the selecting rule hold.
        std::vector<ProfileCondition> reasons;

        friend bool operator==(const Decision&, const Decision&) = default;
    };

    struct Winner {
        ProfileRule rule;
        std::vector<ProfileCondition> reasons;
    };

    explicit ProfileEngine(double hold = 3);

    double holdTime = 3;
    const Decision& active() const { return active_; }

    static std::optional<Winner> winner(const std::vector<ProfileRule>& rules, const ContextSnapshot& context,
                                        const Calendar& calendar);

    // Returns whether the active profile changed.
    bool evaluate(const std::vector<ProfileRule>& rules, const ContextSnapshot& context, bool paused,
                  const Calendar& calendar);
    // Makes `profileID` active at once, until another rule than the one
    // winning now takes over.
    void setManual(const std::string& profileID, const std::vector<ProfileRule>& rules, const ContextSnapshot& context,
                   const Calendar& calendar);
    // When a pending switch falls due; none while nothing is pending.
    std::optional<Date> pendingDeadline() const;

    friend bool operator==(const ProfileEngine& a, const ProfileEngine& b);

private:
    struct Pending {
        std::optional<std::string> ruleID;
        Date since;
    };
    struct Override {
        std::string profileID;
        std::optional<std::string> winnerAtTime;
    };

    Decision active_;
    std::optional<Pending> pending_;
    std::optional<Override> override_;
};
