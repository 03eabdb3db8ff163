#include "Services/Utilities/KeepAwakeService.h"

#include "IslandCore/Island/ActivityPriority.h"
#include "IslandCore/Utilities/KeepAwakeSupport.h"
#include "Platform/IdleInhibitor.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Shell/AppResources.h"
#include "Services/Utilities/BatteryService.h"
#include "Settings/SettingsStore.h"

#include <cerrno>
#include <string>
#include <system_error>

KeepAwakeService::KeepAwakeService(MainQueue& mainQueue, SettingsStore& settings, LiveActivityCenter& activities,
                                   IdleInhibitor& inhibitor, BatteryService& battery, Environment environment)
    : mainQueue_(&mainQueue),
      settings_(&settings),
      activities_(&activities),
      inhibitor_(&inhibitor),
      battery_(&battery),
      environment_(std::move(environment)) {}

KeepAwakeService::~KeepAwakeService() {
    alive_.expire();
    endWork_.cancel();
    subscriptions_.clear();
    if (asked_) inhibitor_->release();
    if (activities_ && isAwake_.value()) activities_->end(kWingID);
}

KeepAwakeService& KeepAwakeService::unavailable() {
    static KeepAwakeService standIn;
    return standIn;
}

std::string KeepAwakeService::label(const KeepAwakeMode& mode, Date now) {
    if (auto symbol = KeepAwakeSupport::symbolLabel(mode, now)) return *symbol;
    if (std::holds_alternative<KeepAwakeMode::WhileApps>(mode.value)) return AppResources::localized("App");
    if (std::holds_alternative<KeepAwakeMode::WhileExternalDisplay>(mode.value))
        return AppResources::localized("Display");
    return AppResources::localized("Off");
}

void KeepAwakeService::evaluateSoon() {
    mainQueue_->post([this, alive = alive_.guard()] {
        if (alive) evaluate();
    });
}

void KeepAwakeService::start() {
    if (!mainQueue_ || started_) return;
    started_ = true;
    auto soon = [this](const auto&) { evaluateSoon(); };
    subscriptions_.push_back(settings_->keepAwakeMode.publisher().sink(soon));
    subscriptions_.push_back(settings_->keepAwakeDisplay.publisher().sink(soon));
    subscriptions_.push_back(battery_->reading.publisher().sink(soon));
    // The environment's own changes arrive on the main queue already.
    for (const auto& changes : {environment_.applicationsChanged, environment_.screensChanged})
        if (changes) subscriptions_.push_back(changes->sink([this](std::monostate) { evaluate(); }));
}

void KeepAwakeService::evaluate() {
    if (!mainQueue_) return;
    const KeepAwakeMode mode = settings_->keepAwakeMode.value();
    KeepAwakeConditions conditions;
    conditions.now = mainQueue_->now();
    if (environment_.runningApplications) conditions.runningBundleIDs = environment_.runningApplications();
    // No internal battery counts as external power.
    const auto& reading = battery_->reading.value();
    conditions.onAC = !reading || reading->onAC;
    conditions.externalDisplay = environment_.externalDisplay && environment_.externalDisplay();
    const bool stay = KeepAwakeSupport::shouldStayAwake(mode, conditions);

    setHold(stay, settings_->keepAwakeDisplay.value());
    endWork_.cancel();
    if (const auto* until = std::get_if<KeepAwakeMode::Until>(&mode.value)) {
        const Date now = mainQueue_->now();
        if (until->end.secondsSince1970 <= now.secondsSince1970) {
            // Storing off evaluates again, which ends the wing.
            settings_->keepAwakeMode.set(KeepAwakeMode::off());
            return;
        }
        endWork_ = mainQueue_->postAfter(until->end.secondsSince(now) + 0.1, [this, alive = alive_.guard()] {
            if (alive) evaluate();
        });
    }
    updateActivity(isAwake_.value());
}

std::string KeepAwakeService::failureReason(int code) {
    const std::string reason = [code]() -> std::string {
        switch (-code) {
        case ENOENT:
        case ECONNREFUSED: return "there is no system message bus to ask the login manager";
        case EHOSTUNREACH:
        case ENXIO: return "no login manager answers on the system bus";
        case EACCES:
        case EPERM: return "the login manager does not allow it";
        case ETIMEDOUT: return "the login manager did not answer in time";
        default: return std::generic_category().message(-code);
        }
    }();
    return reason + " (error " + std::to_string(code) + ")";
}

void KeepAwakeService::setHold(bool on, bool display) {
    if (on && asked_ == display) return;  // held, or asked for and not answered yet
    if (asked_) inhibitor_->release();
    asked_.reset();
    held_ = false;
    if (on) {
        asked_ = display;
        inhibitor_->hold(display, [this, alive = alive_.guard()](int code) {
            if (alive) holdAnswered(code);
        });
    }
    if (isAwake_.value()) isAwake_.set(false);
}

void KeepAwakeService::holdAnswered(int code) {
    // Only the answer to the hold asked for last comes (the inhibitor drops
    // those a later request superseded), so it is the one asked_ names.
    if (!asked_ || held_) return;
    if (code == 0) {
        held_ = true;
        if (failure_.value()) failure_.set(std::nullopt);
        isAwake_.set(true);
        updateActivity(true);
        return;
    }
    asked_.reset();
    const std::string reason = failureReason(code);
    // Said once: a mode chosen again that fails alike adds nothing.
    if (failure_.value() != reason) {
        Log::app().error("Keep awake is unavailable: %{public}s", reason);
        failure_.set(reason);
    }
    // Storing off evaluates again, which ends the timed mode's timer; the
    // failure stays published.
    settings_->keepAwakeMode.set(KeepAwakeMode::off());
}

void KeepAwakeService::updateActivity(bool awake) {
    if (!awake) {
        activities_->end(kWingID);
        return;
    }
    SettingsStore* settings = settings_;
    MainQueue* queue = mainQueue_;
    auto activity = std::make_shared<LiveActivity>();
    activity->id = kWingID;
    activity->sectionID = "home";
    activity->wingWidth = 48;
    activity->leading = [] { return WingContent::icon("cup.and.saucer.fill", WingTint::accent()); };
    activity->trailing = [alive = alive_.guard(), settings, queue] {
        if (!alive) return WingContent{};
        return WingContent::text(label(settings->keepAwakeMode.value(), queue->now()), WingTint::primaryText());
    };
    // The label of a timed mode counts down: drawn again every second while shown.
    activity->contentChanged = Publisher<std::monostate>([queue](Publisher<std::monostate>::Subscriber subscriber) {
        auto target = std::make_shared<Publisher<std::monostate>::Subscriber>(std::move(subscriber));
        return queue->scheduleRepeating(1.0, 0.05, [target] { (*target)({}); });
    });
    activities_->post(std::move(activity), ActivityPriority::ambient);
}
