// The pomodoro plan as stored in the settings: its JSON form both ways.

#include "IslandCore/Timers/PomodoroPlan.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

TEST(PomodoroPlanTest, AllFourMembersAreRequired) {
    EXPECT_EQ(PomodoroPlan::fromJson(PomodoroPlan{}.toJson()), PomodoroPlan{});
    EXPECT_EQ(
        PomodoroPlan::fromJson(json::parse(R"({"work":60,"shortBreak":1.5,"longBreak":2,"sessionsPerSet":3.0,"x":0})")),
        (PomodoroPlan{60, 1.5, 2, 3}));
    for (const char* text : {R"({"work":60,"shortBreak":1,"longBreak":2})",
                             R"({"work":"60","shortBreak":1,"longBreak":2,"sessionsPerSet":3})",
                             R"({"work":60,"shortBreak":1,"longBreak":2,"sessionsPerSet":3.5})", R"([])"}) {
        EXPECT_FALSE(PomodoroPlan::fromJson(json::parse(text))) << text;
    }
}

}  // namespace
