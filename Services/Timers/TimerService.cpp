#include "Services/Timers/TimerService.h"

#include "IslandCore/Island/ActivityPriority.h"
#include "IslandCore/Timers/RulerSupport.h"
#include "Platform/SessionEvents.h"
#include "Platform/SoundPlayer.h"
#include "Platform/UserDefaults.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Island/WingMetrics.h"
#include "Services/Shell/AppResources.h"
#include "Settings/SettingCodecs.h"
#include "Settings/SettingsStore.h"

#include <algorithm>
#include <memory>

namespace {

struct StateForm {
    static std::optional<TimerState> decode(const nlohmann::json& json) { return TimerState::fromJson(json); }
    static nlohmann::json encode(const TimerState& state) { return state.toJson(); }
};
using StateCodec = SettingCodecs::Json<TimerState, StateForm>;

TimerState loadState(UserDefaults& defaults) {
    auto stored = defaults.object(TimerService::kStateKey);
    if (!stored) return {};
    auto decoded = StateCodec::read(*stored);
    return decoded ? std::move(*decoded) : TimerState{};
}

}  // namespace

TimerService::TimerService(MainQueue& mainQueue, UserDefaults& defaults, SettingsStore& settings,
                           LiveActivityCenter& activities, SoundPlayer& sounds, SessionEvents* session)
    : mainQueue_(mainQueue),
      defaults_(defaults),
      settings_(settings),
      activities_(activities),
      sounds_(sounds),
      state_(loadState(defaults)) {
    if (session) {
        // The queue's timers do not count the time asleep: look at the ends
        // again against the clock once the machine is back.
        wakeSubscription_ = session->sleepChanges().sink([this, alive = alive_.guard()](bool sleeping) {
            if (!sleeping && alive) reschedule();
        });
    }
}

TimerService::~TimerService() {
    alive_.expire();
    endWork_.cancel();
    if (active_) {
        activities_.end(kWingID);
        activities_.end(kAlertWingID);
    }
}

void TimerService::setState(State state) { save(std::move(state)); }

void TimerService::setFinishedMessage(std::optional<std::string> message) { finishedMessage_.set(std::move(message)); }

void TimerService::save(State state) {
    state_.set(std::move(state));
    if (auto stored = StateCodec::write(state_.value()))
        defaults_.set(kStateKey, std::move(*stored));
    else
        defaults_.remove(kStateKey);
}

PomodoroPlan TimerService::pomodoroPlan() const { return settings_.pomodoroPlan.value(); }

void TimerService::setMode(Mode mode) {
    auto s = state_.value();
    s.mode = mode;
    save(std::move(s));
}

void TimerService::setDuration(double seconds) {
    if (!state_.value().countdown.isIdle()) return;
    auto s = state_.value();
    s.countdown = Countdown(std::max(seconds, 1.0));
    save(std::move(s));
}

void TimerService::startCountdown() {
    const auto& countdown = state_.value().countdown;
    if (countdown.isIdle() && !(countdown.duration > 0)) return;
    auto s = state_.value();
    s.countdown.start(mainQueue_.now());
    save(std::move(s));
    finishedMessage_.set(std::nullopt);
    endAlert();
    reschedule();
}

void TimerService::pauseCountdown() {
    auto s = state_.value();
    s.countdown.pause(mainQueue_.now());
    save(std::move(s));
    reschedule();
}

void TimerService::resetCountdown() {
    auto s = state_.value();
    s.countdown.reset();
    save(std::move(s));
    reschedule();
}

void TimerService::extendCountdown(double seconds) {
    auto s = state_.value();
    s.countdown.extend(seconds);
    save(s);
    if (s.countdown.isIdle()) {
        s.countdown = Countdown(s.countdown.duration);
        save(std::move(s));
    }
    reschedule();
}

void TimerService::toggleStopwatch() {
    auto s = state_.value();
    if (s.stopwatch.isRunning())
        s.stopwatch.pause(mainQueue_.now());
    else
        s.stopwatch.start(mainQueue_.now());
    save(std::move(s));
    reschedule();
}

void TimerService::lap() {
    auto s = state_.value();
    s.stopwatch.lap(mainQueue_.now());
    save(std::move(s));
}

void TimerService::resetStopwatch() {
    auto s = state_.value();
    s.stopwatch.reset();
    save(std::move(s));
    reschedule();
}

void TimerService::togglePomodoro() {
    const Date now = mainQueue_.now();
    auto s = state_.value();
    if (s.pomodoro.isRunning()) {
        s.pomodoro.pause(now);
        save(std::move(s));
    } else {
        if (s.pomodoro.isIdle()) {
            s.pomodoro = Countdown(settings_.pomodoroPlan.value().duration(s.pomodoroPhase));
            save(s);
        }
        // A phase without length would end at once and, with auto-start,
        // start the next one at once, for ever: it never starts. A phase
        // paused in its last instant (nothing left) has ended: it runs out
        // now and the end check moves the cycle on.
        if (s.pomodoro.isPaused() || s.pomodoro.remaining(now) > 0) {
            s.pomodoro.start(now);
            save(std::move(s));
            finishedMessage_.set(std::nullopt);
            endAlert();
        }
    }
    reschedule();
}

void TimerService::resetPomodoro() {
    auto s = state_.value();
    s.pomodoroPhase = PomodoroPhase::work;
    save(s);
    s.pomodoroCompletedWork = 0;
    save(s);
    s.pomodoro = Countdown(settings_.pomodoroPlan.value().work);
    save(std::move(s));
    reschedule();
}

void TimerService::skipPomodoroPhase() {
    advancePomodoro(false);
    reschedule();
}

void TimerService::setActive(bool active) {
    active_ = active;
    if (active) {
        reschedule();
        return;
    }
    endWork_.cancel();
    activities_.end(kWingID);
    activities_.end(kAlertWingID);
}

void TimerService::reschedule() {
    endWork_.cancel();
    if (!active_) return;
    const Date now = mainQueue_.now();
    std::optional<Date> next;
    for (const auto& ends : {state_.value().countdown.endsAt, state_.value().pomodoro.endsAt})
        if (ends && (!next || *ends < *next)) next = ends;
    if (next) {
        endWork_ = mainQueue_.postAfter(std::max(0.0, next->secondsSince(now)) + 0.05, [this, alive = alive_.guard()] {
            if (alive) checkFinished();
        });
    }
    updateActivity();
}

void TimerService::checkFinished() {
    const Date now = mainQueue_.now();
    if (state_.value().countdown.isRunning() && *state_.value().countdown.endsAt <= now) {
        auto s = state_.value();
        s.countdown.reset();
        save(std::move(s));
        finish(AppResources::localized("Time's up"));
    }
    if (state_.value().pomodoro.isRunning() && *state_.value().pomodoro.endsAt <= now) {
        const PomodoroPhase ended = state_.value().pomodoroPhase;
        advancePomodoro(true);
        finish(AppResources::localized(ended == PomodoroPhase::work ? "Focus session done. Time for a break"
                                                                    : "Break's over. Back to focus"));
        if (settings_.pomodoroAutoStart.value() && state_.value().pomodoro.duration > 0) {
            auto s = state_.value();
            s.pomodoro.start(now);
            save(std::move(s));
        }
    }
    reschedule();
}

void TimerService::advancePomodoro(bool countWork) {
    auto s = state_.value();
    if (s.pomodoroPhase == PomodoroPhase::work && countWork) {
        ++s.pomodoroCompletedWork;
        save(s);
    }
    const PomodoroPlan plan = settings_.pomodoroPlan.value();
    s.pomodoroPhase = plan.next(s.pomodoroPhase, s.pomodoroCompletedWork);
    save(s);
    s.pomodoro = Countdown(plan.duration(s.pomodoroPhase));
    save(std::move(s));
}

void TimerService::finish(const std::string& message) {
    finishedMessage_.set(message);
    if (settings_.timerSound.value()) sounds_.play(kFinishSound);
    const std::string done = AppResources::localized("Done");
    auto alert = std::make_shared<LiveActivity>();
    alert->id = kAlertWingID;
    alert->sectionID = kSectionID;
    alert->wingWidth = WingMetrics::wingWidth(done, 64, 140);
    alert->leading = [] { return WingContent::custom("timer.alert"); };
    alert->trailing = [done] { return WingContent::text(done, WingTint::accent()); };
    activities_.post(std::move(alert), ActivityPriority::alert, 30.0);
}

void TimerService::endAlert() { activities_.end(kAlertWingID); }

void TimerService::dismissFinishedMessage() {
    clearFinishedMessage();
    endAlert();
}

void TimerService::updateActivity() {
    const auto& s = state_.value();
    if (!s.countdown.isRunning() && !s.pomodoro.isRunning() && !s.stopwatch.isRunning()) {
        activities_.end(kWingID);
        return;
    }
    auto display = [this, alive = alive_.guard()]() -> std::optional<WingDisplay> {
        if (!alive) return std::nullopt;
        return wingDisplay(mainQueue_.now());
    };
    auto activity = std::make_shared<LiveActivity>();
    activity->id = kWingID;
    activity->sectionID = kSectionID;
    activity->wingWidth = 56;
    activity->leading = [display] {
        auto d = display();
        return d ? WingContent::ring(d->progress, WingTint::accent(), d->symbol) : WingContent{};
    };
    activity->trailing = [display] {
        auto d = display();
        return d ? WingContent::text(d->text, WingTint::primaryText()) : WingContent{};
    };
    // The times move every second and the service's state can change at any
    // time: the wings are drawn again on both, but only while someone shows them.
    MainQueue* queue = &mainQueue_;
    auto statePublisher = state_.publisher();
    activity->contentChanged =
        Publisher<std::monostate>([queue, statePublisher](Publisher<std::monostate>::Subscriber subscriber) {
            auto target = std::make_shared<Publisher<std::monostate>::Subscriber>(std::move(subscriber));
            auto ticks =
                std::make_shared<Cancellable>(queue->scheduleRepeating(1.0, 0.05, [target] { (*target)({}); }));
            auto changes = std::make_shared<Cancellable>(
                statePublisher.dropFirst().sink([target](const TimerState&) { (*target)({}); }));
            return Cancellable([ticks, changes] {
                ticks->cancel();
                changes->cancel();
            });
        });
    activities_.post(std::move(activity), ActivityPriority::ongoing);
}

TimerService::WingDisplay TimerService::wingDisplay(Date at) const {
    const auto& s = state_.value();
    if (s.countdown.isRunning())
        return {"timer", RulerSupport::clock(s.countdown.remaining(at)), s.countdown.progress(at)};
    if (s.pomodoro.isRunning())
        return {s.pomodoroPhase == PomodoroPhase::work ? "brain.head.profile" : "cup.and.saucer.fill",
                RulerSupport::clock(s.pomodoro.remaining(at)), s.pomodoro.progress(at)};
    return {"stopwatch", RulerSupport::clock(s.stopwatch.elapsed(at)), std::nullopt};
}
