#pragma once

// The timer section: the one timer service (its state in the user defaults,
// the end sound, re-checked after the machine wakes up), activated by its
// module while the section is one of the island's, and its views.
//
//   TimerFeature timers({mainQueue, defaults, settings, liveActivities, sounds, sessionEvents});

#include "App/Features/Feature.h"
#include "Services/Timers/TimerService.h"

class LiveActivityCenter;
class MainQueue;
class SessionEvents;
class SettingsStore;
class SoundPlayer;
class UserDefaults;

class TimerFeature final : public Feature {
public:
    struct Backends {
        MainQueue& queue;
        UserDefaults& defaults;
        SettingsStore& settings;
        LiveActivityCenter& activities;
        SoundPlayer& sounds;
        SessionEvents& session;
    };

    explicit TimerFeature(Backends backends);
    TimerFeature(const TimerFeature&) = delete;
    TimerFeature& operator=(const TimerFeature&) = delete;

    FeatureRegistry::ModuleRef module() override;
    void registerViews(FeatureRegistry& registry) override;

    TimerService& timers() { return timers_; }

private:
    TimerService timers_;
};
