#pragma once

// The one place that reads the five privacy permissions, asks for them and
// opens the desktop's settings. States are not cached: every states() asks
// the platform again (cheap enough for once a second). The only memory of
// its own is the user-defaults flag "SystemAudioRecordingAsked", set once
// the system-audio question was raised and never cleared.
//
//   auto states = permissions.states();
//   permissions.request(OnboardingPermission::camera);
//
// App/ makes the one the features are given. Main queue only; the system-audio probe runs on a thread of its own and
// comes back to the main queue to set the flag.

#include "IslandCore/Permissions/OnboardingPermission.h"
#include "IslandCore/Permissions/PermissionState.h"
#include "Platform/AliveToken.h"
#include "Platform/MainQueue.h"
#include "Platform/PrivacyAccess.h"
#include "Platform/Published.h"
#include "Platform/UserDefaults.h"

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CalendarService;

class Permissions {
public:
    static constexpr const char* systemAudioAskedKey = "SystemAudioRecordingAsked";

    Permissions(PrivacyAccess& access, UserDefaults& defaults, MainQueue& queue);
    // Waits for a running system-audio probe; its flag is then not written.
    ~Permissions();
    Permissions(const Permissions&) = delete;
    Permissions& operator=(const Permissions&) = delete;

    // Whether Korvid may read other applications and post keystrokes; taken
    // at creation, assigned by requests and refreshAccessibility().
    Published<bool> accessibilityGranted;

    // One entry per permission, read now (no prompt).
    PermissionStates states() const;

    // Asks for the permission and returns at once; the answer is read later
    // through states(). Screen capture that stays refused opens its settings.
    void request(OnboardingPermission permission);

    // Assigns the current accessibility trust to accessibilityGranted.
    void refreshAccessibility();

    // The calendar service answers for the calendars and is asked for them
    // while it is given (App/ gives it once it exists, and null before it
    // goes); without one, the platform answers and asking does nothing.
    void setCalendar(CalendarService* calendar) { calendar_ = calendar; }

    // Why the permission cannot be had on this system, for the user; none
    // when nothing is known.
    std::optional<std::string> refusalReason(OnboardingPermission permission) const;
    // Whether the permission can be asked for at all: the camera needs a camera.
    bool canAsk(OnboardingPermission permission) const;

    // Whether the desktop's settings can be opened (else the buttons that
    // lead there are hidden), and opening them at a permission's place.
    bool canOpenSettings() const;
    void openPrivacySettings(OnboardingPermission permission);
    void openAccessibilitySettings();

private:
    void open(std::string_view anchor);
    int64_t calendarStatus() const;

    PrivacyAccess& access_;
    UserDefaults& defaults_;
    MainQueue& queue_;
    CalendarService* calendar_ = nullptr;
    // Cleared at destruction, so a probe that ends later writes nothing.
    AliveToken alive_;
    std::mutex probesMutex_;
    std::vector<std::thread> probes_;
};
