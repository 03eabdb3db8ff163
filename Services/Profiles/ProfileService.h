#pragma once

// The user's island profiles and switching rules: stored in profiles.json
// (the built-ins when there is none), decided by one ProfileEngine on every
// context snapshot and every change of the profile settings, published as
// the decision, and applied to the wings: the active profile's suppressed
// activities leave the live-activity queue and come back when it ends.
// Also the manual choice, the explanation, the edits of the settings page,
// and export and import of the whole set. profiles.json is written at every
// change; a write that failed is made again by itself (SaveRetry) and once
// more when the service goes. Main queue only.
//
//   ProfileService profiles({queue, settings, activities, context, AppPaths::support() / "profiles.json", &files,
//                            SystemCalendar::current});
//   profiles.start();
//   profiles.activeProfile();

#include "IslandCore/Foundation/Calendar.h"
#include "IslandCore/Profiles/IslandProfile.h"
#include "IslandCore/Profiles/ProfileEngine.h"
#include "IslandCore/Profiles/ProfileRule.h"
#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/Published.h"
#include "Platform/WorkItem.h"
#include "Services/Shell/StoreFile.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ContextService;
class FileChooser;
class LiveActivityCenter;
class MainQueue;
class SettingsStore;

class ProfileService {
public:
    using Decision = ProfileEngine::Decision;

    struct Backends {
        MainQueue& queue;
        // "ProfilesEnabled", "ProfilesPaused", "ProfileHoldSeconds".
        SettingsStore& settings;
        LiveActivityCenter& activities;
        ContextService& context;
        // profiles.json.
        std::filesystem::path file;
        // The export and import panels; none offers nothing.
        FileChooser* files = nullptr;
        // The user's calendar, asked at each evaluation.
        std::function<Calendar()> calendar = [] { return Calendar::utc(); };
    };

    static constexpr std::size_t kSizeLimit = StoreFile::kSmall;

    // Loads the file at once; one that cannot be used is kept (StoreFile)
    // and the built-in profiles and rules are used.
    explicit ProfileService(Backends backends);
    ~ProfileService();
    ProfileService(const ProfileService&) = delete;
    ProfileService& operator=(const ProfileService&) = delete;

    // Starts the context sampling and the evaluations; later calls do nothing.
    void start();
    bool isStarted() const { return started_; }

    const Published<std::vector<IslandProfile>>& profiles() const { return profiles_; }
    const Published<std::vector<ProfileRule>>& rules() const { return rules_; }
    const Published<Decision>& decision() const { return decision_; }

    // The decided profile as the profiles stand now; none for the default
    // profile or an id no profile carries.
    std::optional<IslandProfile> activeProfile() const;
    // activeProfile() as it changes, by a new decision or an edit of the
    // profiles; the current value at once.
    Publisher<std::optional<IslandProfile>> activeProfileChanges() const;
    // The decided profile, the default profile included; the first built-in
    // profile when the id is unknown.
    IslandProfile activeProfileForDisplay() const;
    // Why the displayed profile is on, in one line.
    std::string explanation() const;

    // The user's choice: in force at once, until another rule takes over.
    void choose(const std::string& profileID);

    // Edits; each is stored at once and followed by an evaluation.
    void update(const IslandProfile& profile);
    IslandProfile addProfile();
    // Built-in profiles are kept; rules that pointed at a deleted profile are
    // disabled and pointed at the default profile.
    void deleteProfile(const std::string& id);
    void update(const ProfileRule& rule);
    ProfileRule addRule();
    void deleteRule(const std::string& id);
    void resetToBuiltIns();

    // Writes the set to a file the user chooses ("Korvid Profiles.json"); a
    // file in Korvid's own folders (OwnFolders) is not written, and the log
    // says OwnFolders::kRefusal.
    void exportJSON();
    // Replaces the set with a file the user chooses; false when cancelled or
    // the file does not read as a profile set (nothing changes then).
    bool importJSON();

    // The hold time in force, as read from the setting.
    double holdTime() const;

private:
    void evaluate();
    void publish(const Decision& decision);
    void save();
    // Writes profiles.json as the set is now.
    void writeFile();
    void updateMinuteTicks();
    void setSet(std::vector<IslandProfile> profiles, std::vector<ProfileRule> rules);
    ContextSnapshot currentSnapshot() const;

    struct Parts;
    std::unique_ptr<Parts> parts_;
    ProfileEngine engine_{3};
    bool started_ = false;
    std::vector<Cancellable> cancellables_;
    WorkItem deadlineWork_;
    Published<std::vector<IslandProfile>> profiles_;
    Published<std::vector<ProfileRule>> rules_;
    Published<Decision> decision_;
    AliveToken alive_;
};
