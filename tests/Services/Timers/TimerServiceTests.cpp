// The timer service on a virtual clock: ends, finishes, wings, persistence and the pomodoro cycle.

#include "Platform/Fake/FakeSessionEvents.h"
#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Timers/TimerModule.h"
#include "Services/Timers/TimerService.h"
#include "Settings/SettingsStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>

namespace {

using nlohmann::json;

class TimerServiceTest : public ::testing::Test {
protected:
    TimerServiceTest() { make(); }
    ~TimerServiceTest() override { std::filesystem::remove_all(support); }

    void make() {
        service.reset();
        service = std::make_unique<TimerService>(queue, defaults, settings, center, sounds, &session);
    }

    bool shows(const std::string& id) const { return center.activities().count(id) > 0; }
    std::optional<int64_t> priorityOf(const std::string& id) const {
        for (const auto& e : center.queue().entries())
            if (e.id == id) return e.priority;
        return std::nullopt;
    }
    json stored() const {
        const auto value = defaults.object(TimerService::kStateKey);
        const auto* data = value ? value->dataValue() : nullptr;
        return data ? json::parse(data->begin(), data->end()) : json();
    }

    std::filesystem::path support = std::filesystem::temp_directory_path() / ("timers-" + std::to_string(::getpid()));
    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, support};
    LiveActivityCenter center{queue};
    FakeSoundPlayer sounds;
    FakeSessionEvents session;
    std::unique_ptr<TimerService> service;
};

TEST_F(TimerServiceTest, ACountdownEndsWithMessageSoundAndAlertWing) {
    service->setActive(true);
    const Date t = queue.now();
    service->startCountdown();
    EXPECT_TRUE(shows("timer"));
    EXPECT_EQ(priorityOf("timer"), 60);

    queue.advance(300.04);
    EXPECT_TRUE(service->state().value().countdown.isRunning()) << "the check runs 0.05 s after the end";
    queue.advance(0.01);
    EXPECT_EQ(queue.now(), t.adding(300.05));
    const auto& countdown = service->state().value().countdown;
    EXPECT_TRUE(countdown.isIdle());
    EXPECT_EQ(countdown.duration, 300);
    EXPECT_EQ(service->finishedMessage().value(), "Time's up");
    EXPECT_EQ(sounds.played, std::vector<std::string>{"Glass"});
    EXPECT_EQ(priorityOf("timer.alert"), 100);
    EXPECT_FALSE(shows("timer")) << "nothing runs any more";
    queue.advance(29.9);
    EXPECT_TRUE(shows("timer.alert"));
    queue.advance(0.2);
    EXPECT_FALSE(shows("timer.alert"));
}

TEST_F(TimerServiceTest, TheWingShowsTheRemainingTimeAndProgress) {
    service->setActive(true);
    service->startCountdown();
    queue.advance(150);
    const auto activity = center.activity("timer");
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->trailingContent(), WingContent::text("2:30", WingTint::primaryText()));
    EXPECT_EQ(activity->leadingContent(), WingContent::ring(0.5, WingTint::accent(), "timer"));

    int redraws = 0;
    Cancellable watching = activity->contentChanged->sink([&](std::monostate) { ++redraws; });
    queue.advance(3);
    EXPECT_EQ(redraws, 3) << "once a second while someone watches";
    service->pauseCountdown();
    EXPECT_GE(redraws, 4);
    EXPECT_FALSE(shows("timer")) << "a paused countdown keeps no wing";
}

TEST_F(TimerServiceTest, AWingKeptAfterTheServiceGoesDrawsNothing) {
    // The island may still hold the activity when the service is destroyed
    // at quit; its builders must not reach the service any more.
    service->setActive(true);
    service->startCountdown();
    const auto activity = center.activity("timer");
    ASSERT_TRUE(activity);
    ASSERT_NE(activity->trailingContent(), WingContent{});
    service.reset();
    EXPECT_EQ(activity->leadingContent(), WingContent{});
    EXPECT_EQ(activity->trailingContent(), WingContent{});
}

TEST_F(TimerServiceTest, OperationsOnTheCountdown) {
    service->setDuration(0.2);
    EXPECT_EQ(service->state().value().countdown.duration, 1);
    service->startCountdown();
    service->setDuration(90);
    EXPECT_EQ(service->state().value().countdown.duration, 1) << "not while running";
    service->pauseCountdown();
    service->setDuration(90);
    EXPECT_EQ(service->state().value().countdown.duration, 1) << "not while paused";

    service->resetCountdown();
    service->setDuration(300);
    service->extendCountdown(-600);
    EXPECT_EQ(service->state().value().countdown, Countdown(0));
    service->setDuration(300);
    service->startCountdown();
    queue.advance(200);
    service->pauseCountdown();
    service->extendCountdown(300);
    EXPECT_EQ(service->state().value().countdown.pausedRemaining, 400);

    auto state = service->state().value();
    state.countdown = Countdown(0);
    service->setState(state);
    service->setFinishedMessage("kept");
    service->startCountdown();
    EXPECT_TRUE(service->state().value().countdown.isIdle()) << "a zero-length countdown does not start";
    EXPECT_EQ(service->finishedMessage().value(), "kept");
}

TEST_F(TimerServiceTest, StartingClearsTheMessageAndTheAlert) {
    service->setActive(true);
    service->setDuration(10);
    service->startCountdown();
    queue.advance(10.05);
    ASSERT_TRUE(shows("timer.alert"));
    service->startCountdown();
    EXPECT_FALSE(service->finishedMessage().value());
    EXPECT_FALSE(shows("timer.alert"));
}

TEST_F(TimerServiceTest, ThePendingCheckTargetsTheEarliestEnd) {
    service->setActive(true);
    service->setDuration(100);
    service->startCountdown();
    service->togglePomodoro();  // 1500 s of work
    EXPECT_EQ(service->wingDisplay(queue.now()).symbol, "timer") << "the countdown is shown first";
    queue.advance(100.05);
    EXPECT_EQ(service->finishedMessage().value(), "Time's up");
    EXPECT_EQ(service->wingDisplay(queue.now()).symbol, "brain.head.profile");
    queue.advance(1400.01);
    EXPECT_EQ(service->finishedMessage().value(), "Focus session done. Time for a break");
    EXPECT_EQ(sounds.played.size(), 2u);
}

TEST_F(TimerServiceTest, PomodoroCycle) {
    service->setActive(true);
    for (int work = 1; work <= 4; ++work) {
        service->togglePomodoro();
        queue.advance(1500.05);
        EXPECT_EQ(service->state().value().pomodoroCompletedWork, work);
        const auto expected = work == 4 ? PomodoroPhase::longBreak : PomodoroPhase::shortBreak;
        EXPECT_EQ(service->state().value().pomodoroPhase, expected) << work;
        EXPECT_TRUE(service->state().value().pomodoro.isIdle()) << "no auto-start by default";
        EXPECT_EQ(service->state().value().pomodoro.duration, work == 4 ? 900 : 300);
        EXPECT_EQ(service->finishedMessage().value(), "Focus session done. Time for a break");
        service->togglePomodoro();
        EXPECT_EQ(service->wingDisplay(queue.now()).symbol, "cup.and.saucer.fill");
        queue.advance(work == 4 ? 900.05 : 300.05);
        EXPECT_EQ(service->state().value().pomodoroPhase, PomodoroPhase::work);
        EXPECT_EQ(service->state().value().pomodoroCompletedWork, work);
        EXPECT_EQ(service->finishedMessage().value(), "Break's over. Back to focus");
    }
}

TEST_F(TimerServiceTest, SkippingDoesNotCount) {
    auto state = service->state().value();
    state.pomodoroCompletedWork = 3;
    service->setState(state);
    service->skipPomodoroPhase();
    EXPECT_EQ(service->state().value().pomodoroPhase, PomodoroPhase::shortBreak);
    EXPECT_EQ(service->state().value().pomodoroCompletedWork, 3);
    service->skipPomodoroPhase();
    EXPECT_EQ(service->state().value().pomodoroPhase, PomodoroPhase::work);
    state = service->state().value();
    state.pomodoroCompletedWork = 4;
    service->setState(state);
    service->skipPomodoroPhase();
    EXPECT_EQ(service->state().value().pomodoroPhase, PomodoroPhase::longBreak);
}

TEST_F(TimerServiceTest, AutoStartBeginsTheNextPhaseAtTheCheck) {
    settings.pomodoroAutoStart.set(true);
    service->setActive(true);
    const Date t = queue.now();
    service->togglePomodoro();
    queue.advance(1500.05);
    EXPECT_EQ(service->state().value().pomodoro.endsAt, t.adding(1500.05 + 300));
}

TEST_F(TimerServiceTest, AZeroLengthPlanNeverStartsAPhase) {
    settings.pomodoroAutoStart.set(true);
    settings.pomodoroPlan.set(PomodoroPlan{0, 0, 0, 4});
    service->setActive(true);
    service->togglePomodoro();
    EXPECT_FALSE(service->state().value().pomodoro.isRunning());
    queue.advance(10);
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_EQ(queue.pendingCount(), 0) << "nothing left to ring";
}

TEST_F(TimerServiceTest, APhasePausedWithNothingLeftEndsWhenStarted) {
    service->setActive(true);
    service->togglePomodoro();
    queue.advance(1500);  // the very end, before the check
    service->togglePomodoro();
    ASSERT_EQ(service->state().value().pomodoro.pausedRemaining, 0.0);
    EXPECT_EQ(service->state().value().pomodoroPhase, PomodoroPhase::work);

    service->togglePomodoro();
    queue.advance(0.05);
    EXPECT_EQ(service->state().value().pomodoroPhase, PomodoroPhase::shortBreak);
    EXPECT_EQ(service->state().value().pomodoroCompletedWork, 1);
    EXPECT_EQ(service->finishedMessage().value(), "Focus session done. Time for a break");
    EXPECT_EQ(sounds.played.size(), 1u);
}

TEST_F(TimerServiceTest, StateSurvivesARestartAndAPassedEndRingsAfterActivation) {
    service->setDuration(300);
    service->startCountdown();
    service->toggleStopwatch();
    service->lap();
    EXPECT_EQ(stored()["countdown"]["duration"], 300.0);
    EXPECT_EQ(stored()["mode"], "timer");

    queue.advance(1000);  // the section is inactive: nothing is checked
    EXPECT_TRUE(service->state().value().countdown.isRunning());
    make();
    EXPECT_TRUE(service->state().value().stopwatch.isRunning());
    EXPECT_EQ(service->state().value().stopwatch.laps.size(), 1u);
    service->setActive(true);
    queue.advance(0.04);
    EXPECT_TRUE(sounds.played.empty());
    queue.advance(0.01);
    EXPECT_EQ(service->finishedMessage().value(), "Time's up");
    EXPECT_EQ(sounds.played.size(), 1u);
}

TEST_F(TimerServiceTest, UnreadableStoredStatesGiveTheDefaults) {
    for (
        const char* text :
        {R"({"mode":"egg","countdown":{"duration":5},"stopwatch":{"accumulated":0,"laps":[]},"pomodoro":{"duration":1},"pomodoroPhase":"work","pomodoroCompletedWork":0})",
         R"({"mode":"timer"})", "not json"}) {
        std::string s(text);
        defaults.seed(TimerService::kStateKey, DefaultsValue(DefaultsValue::Data(s.begin(), s.end())));
        make();
        EXPECT_EQ(service->state().value(), TimerState{}) << text;
    }
    std::string good =
        R"({"mode":"stopwatch","countdown":{"duration":5},"stopwatch":{"accumulated":2,"laps":[]},"pomodoro":{"duration":1},"pomodoroPhase":"longBreak","pomodoroCompletedWork":4})";
    defaults.seed(TimerService::kStateKey, DefaultsValue(DefaultsValue::Data(good.begin(), good.end())));
    make();
    EXPECT_EQ(service->state().value().mode, TimerMode::stopwatch);
    EXPECT_EQ(service->state().value().pomodoroPhase, PomodoroPhase::longBreak);
}

TEST_F(TimerServiceTest, DeactivationEndsTheWingsAndTheCheck) {
    service->setActive(true);
    service->setDuration(60);
    service->startCountdown();
    service->setActive(false);
    EXPECT_FALSE(shows("timer"));
    queue.advance(120);
    EXPECT_TRUE(sounds.played.empty());
    service->setActive(true);
    queue.advance(0.05);
    EXPECT_EQ(sounds.played.size(), 1u);
}

TEST_F(TimerServiceTest, WakingFromSleepChecksTheEndAgainstTheClock) {
    // A sleep stops the queue's timers: the clock moves on while the pending
    // check does not. Simulated by replacing the check with a later one.
    service->setActive(true);
    service->setDuration(300);
    service->startCountdown();
    auto state = service->state().value();
    state.countdown.endsAt = queue.now().adding(-1);  // the end passed while asleep
    service->setState(state);
    session.sendSleep(false);
    queue.advance(0.05);
    EXPECT_EQ(service->finishedMessage().value(), "Time's up");
}

TEST_F(TimerServiceTest, TheSectionModuleActivatesItsService) {
    TimerModule standard;
    standard.setActive(true);  // the standard module has no service: nothing happens
    EXPECT_FALSE(service->isActive());
    TimerModule module(*service);
    module.setActive(true);
    EXPECT_TRUE(service->isActive());
    module.setActive(false);
    EXPECT_FALSE(service->isActive());
}

TEST_F(TimerServiceTest, WingDisplayPrecedence) {
    service->toggleStopwatch();
    queue.advance(65.37);
    EXPECT_EQ(service->wingDisplay(queue.now()), (TimerService::WingDisplay{"stopwatch", "1:06", std::nullopt}));
}

}  // namespace
