#pragma once

// Keeps the machine from idle sleep while the chosen keep-awake mode says so:
// gathers the facts (running applications, power source, external displays,
// the time), takes the decision, holds or ends one idle-inhibitor hold,
// switches an ended timed mode back to off, and shows the ambient wing
// "keepawake" while a hold is held. The inhibitor answers later, on the main
// queue: until a hold is taken, isAwake() is false and no wing shows. A hold
// the inhibitor refuses switches the mode back to off too (so no later start
// tries it again unasked), and the reason is published in failure() and
// logged once, until a hold is taken. Main queue only; there is no stop.
//
//   KeepAwakeService keepAwake(queue, settings, activities, inhibitor, battery, environment);
//   keepAwake.start();

#include "IslandCore/Utilities/KeepAwakeMode.h"
#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/Published.h"
#include "Platform/WorkItem.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

class BatteryService;
class IdleInhibitor;
class LiveActivityCenter;
class MainQueue;
class SettingsStore;

class KeepAwakeService {
public:
    static constexpr const char* kWingID = "keepawake";

    // What the decision is judged against besides the settings and the battery,
    // as App/ gathers it. Missing parts count as "none running" and "no
    // external display"; each publisher causes an evaluation when it sends.
    struct Environment {
        std::function<std::set<std::string>()> runningApplications;  // desktop-file ids
        std::optional<Publisher<std::monostate>> applicationsChanged;
        std::function<bool()> externalDisplay;
        std::optional<Publisher<std::monostate>> screensChanged;
    };

    KeepAwakeService(MainQueue& mainQueue, SettingsStore& settings, LiveActivityCenter& activities,
                     IdleInhibitor& inhibitor, BatteryService& battery, Environment environment);
    ~KeepAwakeService();
    KeepAwakeService(const KeepAwakeService&) = delete;
    KeepAwakeService& operator=(const KeepAwakeService&) = delete;

    // A hold is held now: taken, not only asked for.
    const Published<bool>& isAwake() const { return isAwake_; }
    // Why the last hold could not be taken, in words for people; none once a
    // hold was taken since (or none failed).
    const Published<std::optional<std::string>>& failure() const { return failure_; }

    // Subscribes to the settings, the battery and the environment; the first
    // evaluations follow from their first deliveries. Later calls do nothing.
    void start();
    // Takes the decision now and applies it.
    void evaluate();

    // The wing's label for a mode at a time: "Off", "∞", the time left, "App",
    // "⚡︎" or "Display" (the words localised).
    static std::string label(const KeepAwakeMode& mode, Date now);

    // The reason of an inhibitor's error code (negative errno) in words for people.
    static std::string failureReason(int code);

    // A stand-in for views made without keep-awake (tests, previews): never awake.
    static KeepAwakeService& unavailable();

private:
    KeepAwakeService() = default;
    // Asks for the hold wanted (none when `on` is false) unless it is held
    // or asked for already; a hold asked for shows as awake once it is taken.
    void setHold(bool on, bool display);
    void holdAnswered(int code);
    void updateActivity(bool awake);
    void evaluateSoon();

    MainQueue* mainQueue_ = nullptr;
    SettingsStore* settings_ = nullptr;
    LiveActivityCenter* activities_ = nullptr;
    IdleInhibitor* inhibitor_ = nullptr;
    BatteryService* battery_ = nullptr;
    Environment environment_;
    Published<bool> isAwake_{false};
    Published<std::optional<std::string>> failure_{std::nullopt};
    // The kind of hold asked for (true: display), held or still unanswered;
    // none while no hold is wanted or the last one was refused.
    std::optional<bool> asked_;
    // The inhibitor took the hold asked_ names.
    bool held_ = false;
    bool started_ = false;
    std::vector<Cancellable> subscriptions_;
    WorkItem endWork_;
    // Expired at destruction: an evaluation still posted and the wing's label
    // builder find the service gone.
    AliveToken alive_;
};
