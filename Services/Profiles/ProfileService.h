#pragma once

// The island's profiles: which one is active, why, and the user's manual
// choice. A stand-in until the profiles feature lands: it holds the profiles
// it was made with, never decides by itself (no context sampling, no rules),
// and changes the active profile only on choose(). Main thread only.
//
//   auto& profiles = ProfileService::shared();
//   profiles.choose("focus");
//   std::string symbol = profiles.activeProfileForDisplay().symbol;

#include "IslandCore/Profiles/IslandProfile.h"
#include "Platform/Published.h"
#include "Platform/SharedInstance.h"

#include <optional>
#include <string>
#include <vector>

class ProfileService : public SharedInstance<ProfileService> {
public:
    // The outcome of the rules or the manual choice.
    struct Decision {
        std::string profileID;
        friend bool operator==(const Decision&, const Decision&) = default;
    };

    // The profile in force when no other is.
    static IslandProfile defaultProfile();

    explicit ProfileService(std::vector<IslandProfile> profiles = {});
    ProfileService(const ProfileService&) = delete;
    ProfileService& operator=(const ProfileService&) = delete;

    // shared() is the service App/ installed; while there is none, one without profiles.
    static ProfileService& unavailable();

    // Starts deciding; later calls do nothing.
    void start();
    bool isStarted() const { return started_; }

    // Makes the profile the manual choice and publishes the new decision; an
    // unknown id (or the default profile's) returns to the default profile.
    void choose(const std::string& id);

    // The active profile; none while the default profile is in force.
    const std::optional<IslandProfile>& activeProfile() const { return active_; }
    // The active profile, or the default profile.
    IslandProfile activeProfileForDisplay() const { return active_ ? *active_ : defaultProfile(); }
    // Why the active profile is in force, in one line.
    std::string explanation() const;

    const Published<Decision>& decision() const { return decision_; }
    const Published<std::vector<IslandProfile>>& profiles() const { return profiles_; }

private:
    bool started_ = false;
    bool chosen_ = false;
    std::optional<IslandProfile> active_;
    Published<Decision> decision_;
    Published<std::vector<IslandProfile>> profiles_;
};
