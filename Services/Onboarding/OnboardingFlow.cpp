#include "Services/Onboarding/OnboardingFlow.h"

#include "IslandCore/Onboarding/OnboardingSupport.h"
#include "Settings/SettingsStore.h"

bool OnboardingFlow::isCompleted(UserDefaults& defaults) {
    const auto value = defaults.object(completedKey);
    return value && value->boolValue() && *value->boolValue();
}

OnboardingFlow::OnboardingFlow(Permissions& permissions, UserDefaults& defaults, MainQueue& queue,
                               NotificationCenter& notifications, std::function<void()> close,
                               std::function<void()> trusted)
    : permissions_(permissions),
      defaults_(defaults),
      mainQueue_(queue),
      close_(std::move(close)),
      trusted_(std::move(trusted)) {
    tick_ = mainQueue_.scheduleRepeating(pollInterval, 0, [this] { poll(); });
    debugObserver_ = notifications.addObserver(
        debugNotification, mainQueue_, [this](const Notification& notification) { debug(notification.object); });
}

OnboardingFlow::~OnboardingFlow() { alive_.expire(); }

PermissionState OnboardingFlow::state(OnboardingPermission permission) const {
    return OnboardingSupport::state(states_, permission);
}

std::optional<std::pair<int, int>> OnboardingFlow::progress() const {
    if (!page_.isPermission()) return std::nullopt;
    const auto place = OnboardingSupport::position(page_.permission, queue_);
    if (!place) return std::nullopt;
    return std::pair{*place, static_cast<int>(queue_.size())};
}

void OnboardingFlow::appear() {
    states_ = permissions_.states();
    if (queue_.empty()) queue_ = OnboardingSupport::steps(states_);
    changed_.send({});
}

void OnboardingFlow::poll() {
    const PermissionStates previous = std::exchange(states_, permissions_.states());
    const OnboardingPage shown = page_;
    if (shown.isPermission()) {
        const OnboardingPermission p = shown.permission;
        const bool nowDone = OnboardingSupport::isDone(state(p));
        const bool wasDone = OnboardingSupport::isDone(OnboardingSupport::state(previous, p));
        if (nowDone && !wasDone) {
            // The trust is read at once, and the mirror starts as soon as it
            // is there, when its setting is on.
            if (p == OnboardingPermission::accessibility) {
                permissions_.refreshAccessibility();
                if (trusted_) trusted_();
            }
            // Only from the page it was meant for: a user who moved on meanwhile
            // must not have the next page skipped unseen.
            mainQueue_.postAfter(advanceDelay, [this, alive = alive_.guard(), shown] {
                if (alive && page_ == shown) advance();
            });
        }
    }
    changed_.send({});
}

void OnboardingFlow::show(OnboardingPage page) {
    page_ = page;
    changed_.send({});
}

void OnboardingFlow::advance() { show(OnboardingSupport::next(page_, queue_)); }

void OnboardingFlow::skipAll() { show(OnboardingPage::done()); }

void OnboardingFlow::ask() {
    if (!page_.isPermission()) return;
    const OnboardingPermission p = page_.permission;
    requested_.insert(p);
    if (p == OnboardingPermission::accessibility && mirrorNotifications_)
        SettingsStore::shared().notificationMirror.set(true);
    changed_.send({});
    permissions_.request(p);
}

void OnboardingFlow::finish() {
    defaults_.set(completedKey, true);
    if (close_) close_();
}

void OnboardingFlow::setMirrorNotifications(bool on) {
    mirrorNotifications_ = on;
    changed_.send({});
}

void OnboardingFlow::openSettings() {
    if (page_.isPermission()) permissions_.openPrivacySettings(page_.permission);
}

void OnboardingFlow::debug(const nlohmann::json& object) {
    if (object.is_string() && object.get<std::string>() == "skipall")
        skipAll();
    else
        advance();
}
