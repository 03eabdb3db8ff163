// Countdown, stopwatch and pomodoro plan: their arithmetic over time and their stored forms.

#include "IslandCore/Timers/Countdown.h"
#include "IslandCore/Timers/PomodoroPlan.h"
#include "IslandCore/Timers/Stopwatch.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;
const Date T = Date::fromSecondsSince1970(1'700'000'000);

TEST(CountdownTest, LengthRemainingAndProgress) {
    EXPECT_EQ(Countdown(-5).duration, 0);
    EXPECT_EQ(Countdown(0).remaining(T), 0);
    EXPECT_EQ(Countdown(0).progress(T), 1);

    Countdown idle(300);
    EXPECT_TRUE(idle.isIdle());
    EXPECT_EQ(idle.remaining(T.adding(1e6)), 300);
    EXPECT_EQ(idle.progress(T), 0);

    Countdown running(300);
    running.start(T);
    EXPECT_DOUBLE_EQ(running.remaining(T.adding(180)), 120);
    EXPECT_DOUBLE_EQ(running.progress(T.adding(180)), 0.6);
    for (double after : {300.0, 400.0}) {
        EXPECT_EQ(running.remaining(T.adding(after)), 0);
        EXPECT_EQ(running.progress(T.adding(after)), 1);
        EXPECT_TRUE(running.isFinished(T.adding(after)));
    }
    EXPECT_FALSE(running.isFinished(T.adding(299.99)));
    EXPECT_TRUE(running.isRunning());
}

TEST(CountdownTest, PauseResumeResetAndExtend) {
    Countdown c(300);
    c.start(T);
    c.pause(T.adding(180));
    EXPECT_EQ(c.pausedRemaining, 120);
    EXPECT_FALSE(c.endsAt);
    const Date u = T.adding(1000);
    c.start(u);
    EXPECT_EQ(c.endsAt, u.adding(120));
    EXPECT_FALSE(c.pausedRemaining);

    Countdown paused = c;
    paused.pause(u);
    Countdown again = paused;
    again.pause(u.adding(5));
    EXPECT_EQ(again, paused) << "pausing a paused countdown changes nothing";
    Countdown idle(300);
    idle.pause(T);
    EXPECT_EQ(idle, Countdown(300));

    Countdown late(300);
    late.start(T);
    late.pause(T.adding(301));
    EXPECT_EQ(late.pausedRemaining, 0);

    Countdown extendIdle(300);
    extendIdle.extend(60);
    EXPECT_EQ(extendIdle, Countdown(360));
    Countdown extendPaused(300);
    extendPaused.pausedRemaining = 100;
    extendPaused.extend(60);
    EXPECT_EQ(extendPaused.duration, 360);
    EXPECT_EQ(extendPaused.pausedRemaining, 160);
    Countdown extendRunning(300);
    extendRunning.start(T);
    extendRunning.extend(60);
    EXPECT_EQ(extendRunning.endsAt, T.adding(360));

    extendRunning.reset();
    EXPECT_TRUE(extendRunning.isIdle());
    EXPECT_EQ(extendRunning.remaining(T), 360);
}

TEST(StopwatchTest, RunsPausesAndLaps) {
    Stopwatch s;
    s.accumulated = 5;
    s.start(T);
    s.start(T.adding(4));
    EXPECT_EQ(s.startedAt, T) << "a second start keeps the first";
    s.lap(T.adding(3));
    s.lap(T.adding(7));
    EXPECT_EQ(s.laps, (std::vector<double>{12, 8}));
    s.pause(T.adding(10));
    EXPECT_EQ(s.accumulated, 15);
    EXPECT_FALSE(s.isRunning());
    s.lap(T.adding(50));
    EXPECT_EQ(s.laps.front(), 15);
    s.pause(T.adding(60));
    EXPECT_EQ(s.accumulated, 15);
    s.reset();
    EXPECT_EQ(s, Stopwatch{});
}

TEST(PomodoroPlanTest, NextPhase) {
    const PomodoroPlan plan;
    struct Case {
        PomodoroPhase after;
        int64_t completed;
        PomodoroPhase expected;
    };
    const Case cases[] = {
        {PomodoroPhase::work, 0, PomodoroPhase::shortBreak}, {PomodoroPhase::work, 1, PomodoroPhase::shortBreak},
        {PomodoroPhase::work, 3, PomodoroPhase::shortBreak}, {PomodoroPhase::work, 4, PomodoroPhase::longBreak},
        {PomodoroPhase::work, 5, PomodoroPhase::shortBreak}, {PomodoroPhase::work, 8, PomodoroPhase::longBreak},
        {PomodoroPhase::shortBreak, 4, PomodoroPhase::work}, {PomodoroPhase::longBreak, 3, PomodoroPhase::work},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plan.next(c.after, c.completed), c.expected)
            << kPomodoroPhaseNames.toString(c.after) << " " << c.completed;
    PomodoroPlan everyOne = plan;
    everyOne.sessionsPerSet = 0;
    for (int64_t n : {1, 2, 7}) EXPECT_EQ(everyOne.next(PomodoroPhase::work, n), PomodoroPhase::longBreak);
    EXPECT_EQ(everyOne.next(PomodoroPhase::work, 0), PomodoroPhase::shortBreak);
    EXPECT_EQ(plan.duration(PomodoroPhase::longBreak), 900);
}

TEST(TimerStoredFormsTest, ReadAndWrite) {
    EXPECT_EQ(Countdown::fromJson(json::parse(R"({"duration":300})")), Countdown(300));
    EXPECT_FALSE(Countdown::fromJson(json::parse(R"({"endsAt":1})")));
    EXPECT_FALSE(Countdown::fromJson(json::parse(R"({"duration":300,"endsAt":"x"})")));
    EXPECT_EQ(Countdown::fromJson(json::parse(R"({"duration":-4})"))->duration, -4) << "read as stored, not clamped";
    EXPECT_FALSE(Stopwatch::fromJson(json::parse(R"({"accumulated":1})")));
    EXPECT_FALSE(Stopwatch::fromJson(json::parse(R"({"accumulated":1,"laps":[1,"2"]})")));

    Countdown running(300);
    running.start(Date::fromReferenceSeconds(100.25));
    EXPECT_EQ(running.toJson(), json::parse(R"({"duration":300.0,"endsAt":400.25})"));
    Stopwatch stopwatch;
    stopwatch.start(Date::fromReferenceSeconds(-3.5));
    stopwatch.laps = {2, 1};
    EXPECT_EQ(stopwatch.toJson(), json::parse(R"({"accumulated":0.0,"startedAt":-3.5,"laps":[2.0,1.0]})"));
    EXPECT_EQ(Stopwatch::fromJson(stopwatch.toJson()), stopwatch);
    Countdown paused(60);
    paused.pausedRemaining = 12.5;
    EXPECT_EQ(Countdown::fromJson(paused.toJson()), paused);
}

}  // namespace
