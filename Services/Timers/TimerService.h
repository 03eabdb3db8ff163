#pragma once

// The one timer state of the application: a countdown, a stopwatch with laps
// and a pomodoro cycle, which run independently and survive restarts
// (persisted under "TimerState" after every change). While the timer section
// is active the service keeps one end check scheduled at the earliest end,
// finishes ends (message, sound, alert wing) and keeps the ongoing wing
// "timer" beside the notch while anything runs. Main queue only.
//
//   TimerService timers(queue, defaults, settings, activities, sounds, &session);
//   timers.setDuration(300);
//   timers.startCountdown();

#include "IslandCore/Timers/PomodoroPlan.h"
#include "IslandCore/Timers/TimerState.h"
#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/MainQueue.h"
#include "Platform/Published.h"
#include "Platform/WorkItem.h"

#include <cstdint>
#include <optional>
#include <string>

class LiveActivityCenter;
class SessionEvents;
class SettingsStore;
class SoundPlayer;
class UserDefaults;

class TimerService {
public:
    using Mode = TimerMode;
    using State = TimerState;

    // What the timer wings and the peek view show at an instant.
    struct WingDisplay {
        std::string symbol;
        std::string text;
        std::optional<double> progress;
        friend bool operator==(const WingDisplay&, const WingDisplay&) = default;
    };

    static constexpr const char* kStateKey = "TimerState";
    static constexpr const char* kWingID = "timer";
    static constexpr const char* kAlertWingID = "timer.alert";
    static constexpr const char* kSectionID = "timer";

    // Reads the stored state from `defaults` (the defaults when it is missing
    // or does not decode). `session`, when given, re-checks the ends after the
    // machine wakes up, since a sleep stops the queue's timers.
    TimerService(MainQueue& mainQueue, UserDefaults& defaults, SettingsStore& settings, LiveActivityCenter& activities,
                 SoundPlayer& sounds, SessionEvents* session = nullptr);
    ~TimerService();
    TimerService(const TimerService&) = delete;
    TimerService& operator=(const TimerService&) = delete;

    const Published<State>& state() const { return state_; }
    // Assigning from outside saves but does not reschedule.
    void setState(State state);
    const Published<std::optional<std::string>>& finishedMessage() const { return finishedMessage_; }
    void setFinishedMessage(std::optional<std::string> message);
    void clearFinishedMessage() { setFinishedMessage(std::nullopt); }
    // The user saw the end: clears the message and ends the alert wing.
    void dismissFinishedMessage();
    bool isActive() const { return active_; }
    // The pomodoro lengths and set size the settings hold now.
    PomodoroPlan pomodoroPlan() const;

    void setMode(Mode mode);
    void setDuration(double seconds);
    void startCountdown();
    void pauseCountdown();
    void resetCountdown();
    void extendCountdown(double seconds);
    void toggleStopwatch();
    void lap();
    void resetStopwatch();
    void togglePomodoro();
    void resetPomodoro();
    void skipPomodoroPhase();

    // Called by the timer section's module as its section enters (true) or
    // leaves (false) the island's active sections.
    void setActive(bool active);

    WingDisplay wingDisplay(Date at) const;
    // The current time of the service's main queue (views draw at it).
    Date now() const { return mainQueue_.now(); }

    // The sound and the symbol/texts used by the wings.
    static constexpr const char* kFinishSound = "Glass";

private:
    void save(State state);
    void reschedule();
    void checkFinished();
    void advancePomodoro(bool countWork);
    void finish(const std::string& message);
    void updateActivity();
    void endAlert();

    MainQueue& mainQueue_;
    UserDefaults& defaults_;
    SettingsStore& settings_;
    LiveActivityCenter& activities_;
    SoundPlayer& sounds_;
    Published<State> state_;
    Published<std::optional<std::string>> finishedMessage_;
    bool active_ = false;
    WorkItem endWork_;
    Cancellable wakeSubscription_;
    // Expired when the service goes, so wing builders handed to the island
    // answer nothing afterwards.
    AliveToken alive_;
};
