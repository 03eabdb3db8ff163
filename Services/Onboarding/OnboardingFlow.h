#pragma once

// The state of one run of the first-run window: the page shown, the
// permission pages of this run, the last reading of the permissions, which
// ones the user asked for here, and the accessibility page's checkbox. Every
// window (re)open makes a new flow; it lives as long as the window's view.
//
// While it lives it re-reads the permissions once a second. When the poll
// sees the shown page's permission turn done, the page moves on 0.8 s later
// (only if that page is still the one shown). The notification
// "dev.korvid.onboarding.debug" on the centre it is given moves one page on,
// or with the object "skipall" jumps to the summary.
//
// Main queue only.

#include "IslandCore/Onboarding/OnboardingPage.h"
#include "IslandCore/Permissions/OnboardingPermission.h"
#include "IslandCore/Permissions/PermissionState.h"
#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Subject.h"
#include "Platform/UserDefaults.h"
#include "Services/Permissions/Permissions.h"

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <utility>
#include <variant>
#include <set>
#include <vector>

class OnboardingFlow {
public:
    static constexpr const char* completedKey = "OnboardingCompleted";
    static constexpr const char* debugNotification = "dev.korvid.onboarding.debug";
    static constexpr double pollInterval = 1.0;
    static constexpr double advanceDelay = 0.8;

    // Whether the user finished the first-run window once ("OnboardingCompleted").
    static bool isCompleted(UserDefaults& defaults);

    // `notifications` carries the debug notification; `close` closes the
    // window after "Start Using Korvid" wrote the flag; `trusted` runs once the
    // accessibility trust arrives while the flow is shown (the application
    // refreshes the notification mirror).
    OnboardingFlow(Permissions& permissions, UserDefaults& defaults, MainQueue& queue,
                   NotificationCenter& notifications, std::function<void()> close,
                   std::function<void()> trusted = nullptr);
    ~OnboardingFlow();
    OnboardingFlow(const OnboardingFlow&) = delete;
    OnboardingFlow& operator=(const OnboardingFlow&) = delete;

    const OnboardingPage& page() const { return page_; }
    const std::vector<OnboardingPermission>& queue() const { return queue_; }
    const PermissionStates& states() const { return states_; }
    bool wasRequested(OnboardingPermission permission) const { return requested_.count(permission) > 0; }
    bool mirrorNotifications() const { return mirrorNotifications_; }
    // The state of a permission in the last reading (missing reads as not asked).
    PermissionState state(OnboardingPermission permission) const;
    // "Permission %d of %d" of the shown permission page: its place (from 1)
    // in the queue and the queue's length; none elsewhere.
    std::optional<std::pair<int, int>> progress() const;

    // Sent after every change of what the pages show.
    Publisher<std::monostate> changed() const { return changed_.publisher(); }

    // The view came on screen: reads the permissions and, while the queue is
    // empty, fixes it from that reading.
    void appear();
    // One poll of the permissions (the timer's tick).
    void poll();

    // "Continue", "Skip", "Next".
    void advance();
    // "Skip All": straight to the summary; nothing is written.
    void skipAll();
    // "Allow…" on the shown permission page.
    void ask();
    // "Start Using Korvid": writes "OnboardingCompleted", then closes the window.
    void finish();
    void setMirrorNotifications(bool on);
    // "Open System Settings" on the shown permission page.
    void openSettings();

private:
    void show(OnboardingPage page);
    void debug(const nlohmann::json& object);

    Permissions& permissions_;
    UserDefaults& defaults_;
    MainQueue& mainQueue_;
    std::function<void()> close_;
    std::function<void()> trusted_;

    OnboardingPage page_ = OnboardingPage::welcome();
    std::vector<OnboardingPermission> queue_;
    PermissionStates states_;
    std::set<OnboardingPermission> requested_;
    bool mirrorNotifications_ = true;

    Subject<std::monostate> changed_;
    Cancellable tick_;
    Cancellable debugObserver_;
    AliveToken alive_;
};
