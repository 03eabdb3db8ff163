// The structured values kept in the settings: their JSON forms both ways.

#include "IslandCore/KeepAwakeMode.h"
#include "IslandCore/PomodoroPlan.h"
#include "IslandCore/ShelfRecipe.h"
#include "IslandCore/WeatherLocation.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

TEST(KeepAwakeModeTest, ReadsOnlyObjectsNamingExactlyOneCase) {
    struct Case {
        const char* text;
        std::optional<KeepAwakeMode> expected;
    };
    const Case cases[] = {
        {R"({"off":{}})", KeepAwakeMode::off()},
        {R"({"off":{},"note":1})", KeepAwakeMode::off()},
        {R"({"indefinitely":{}})", KeepAwakeMode::indefinitely()},
        {R"({"whileOnPower":{}})", KeepAwakeMode::whileOnPower()},
        {R"({"whileExternalDisplay":{"ignored":2}})", KeepAwakeMode::whileExternalDisplay()},
        {R"({"until":{"_0":0}})", KeepAwakeMode::until(Date::fromReferenceSeconds(0))},
        {R"({"until":{"_0":90.5}})", KeepAwakeMode::until(Date::fromSecondsSince1970(978307290.5))},
        {R"({"whileApps":{"_0":["b","a","b"]}})", KeepAwakeMode::whileApps({"b", "a", "b"})},
        {R"({"off":{},"indefinitely":{}})", std::nullopt},
        {R"({"whileOnPower":{},"off":{}})", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"sometimes":{}})", std::nullopt},
        {R"({"off":true})", std::nullopt},
        {R"({"until":{}})", std::nullopt},
        {R"({"until":{"_0":"soon"}})", std::nullopt},
        {R"({"whileApps":{"_0":["a",1]}})", std::nullopt},
        {R"("off")", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(KeepAwakeMode::fromJson(json::parse(c.text)), c.expected) << c.text;
}

TEST(KeepAwakeModeTest, WritesCaseObjectsWithReferenceDateSeconds) {
    EXPECT_EQ(KeepAwakeMode::off().toJson(), json::parse(R"({"off":{}})"));
    EXPECT_EQ(KeepAwakeMode::until(Date::fromSecondsSince1970(978307200 + 90)).toJson(), json::parse(R"({"until":{"_0":90.0}})"));
    const KeepAwakeMode modes[] = {KeepAwakeMode::indefinitely(), KeepAwakeMode::whileApps({"x", "x"}),
                                   KeepAwakeMode::whileApps({}), KeepAwakeMode::whileExternalDisplay(),
                                   KeepAwakeMode::until(Date::fromReferenceSeconds(-12.25))};
    for (const auto& mode : modes) EXPECT_EQ(KeepAwakeMode::fromJson(mode.toJson()), mode) << mode.toJson().dump();
}

TEST(PomodoroPlanTest, AllFourMembersAreRequired) {
    EXPECT_EQ(PomodoroPlan::fromJson(PomodoroPlan{}.toJson()), PomodoroPlan{});
    EXPECT_EQ(PomodoroPlan::fromJson(json::parse(R"({"work":60,"shortBreak":1.5,"longBreak":2,"sessionsPerSet":3.0,"x":0})")),
              (PomodoroPlan{60, 1.5, 2, 3}));
    for (const char* text : {R"({"work":60,"shortBreak":1,"longBreak":2})", R"({"work":"60","shortBreak":1,"longBreak":2,"sessionsPerSet":3})",
                             R"({"work":60,"shortBreak":1,"longBreak":2,"sessionsPerSet":3.5})", R"([])"}) {
        EXPECT_FALSE(PomodoroPlan::fromJson(json::parse(text))) << text;
    }
}

TEST(WeatherLocationTest, RoundTripAndRequiredMembers) {
    const WeatherLocation berlin{"Berlin, Germany", 52.52, 13.405};
    EXPECT_EQ(WeatherLocation::fromJson(berlin.toJson()), berlin);
    EXPECT_FALSE(WeatherLocation::fromJson(json::parse(R"({"name":"X","latitude":1})")));
    EXPECT_FALSE(WeatherLocation::fromJson(json::parse(R"({"name":"X","latitude":1,"longitude":"2"})")));
    EXPECT_FALSE(WeatherLocation::fromJson(json(nullptr)));
}

TEST(ShelfRecipeTest, BuiltInsHaveTheirStoredForm) {
    const auto expected = json::parse(R"([
      {"id":"builtin.web","name":"Web image","steps":[{"resize":{"maxDimension":1600}},{"convert":{"format":"jpeg","quality":0.8}},{"stripMetadata":{}}]},
      {"id":"builtin.share","name":"Small for sharing","steps":[{"resize":{"maxDimension":1080}},{"convert":{"format":"heic","quality":0.7}},{"stripMetadata":{}}]}
    ])");
    EXPECT_EQ(ShelfRecipe::listToJson(ShelfRecipe::defaults()), expected);
    EXPECT_EQ(ShelfRecipe::listFromJson(expected), ShelfRecipe::defaults());
}

TEST(ShelfRecipeTest, StepDecoding) {
    struct Case {
        const char* text;
        std::optional<ShelfRecipeStep> expected;
    };
    const Case cases[] = {
        {R"({"resize":{"maxDimension":10},"note":"x"})", ShelfRecipeStep::resize(10)},
        {R"({"convert":{"format":"png"}})", ShelfRecipeStep::convert("png", std::nullopt)},
        {R"({"convert":{"format":"png","quality":null}})", ShelfRecipeStep::convert("png", std::nullopt)},
        {R"({"stripMetadata":{"x":1}})", ShelfRecipeStep::stripMetadata()},
        {R"({"resize":{"maxDimension":10},"convert":{"format":"png"}})", std::nullopt},
        {R"({"stripMetadata":true})", std::nullopt},
        {R"({"resize":{}})", std::nullopt},
        {R"({"resize":{"maxDimension":1.5}})", std::nullopt},
        {R"({"convert":{"quality":0.5}})", std::nullopt},
        {R"({"crop":{}})", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ShelfRecipeStep::fromJson(json::parse(c.text)), c.expected) << c.text;
    EXPECT_EQ(ShelfRecipeStep::convert("png", std::nullopt).toJson(), json::parse(R"({"convert":{"format":"png"}})"));
}

TEST(ShelfRecipeTest, OneBadStepFailsTheWholeList) {
    const auto list = json::parse(R"([{"id":"a","name":"A","steps":[]},
                                      {"id":"b","name":"B","steps":[{"resize":{"maxDimension":1},"stripMetadata":{}}]}])");
    EXPECT_FALSE(ShelfRecipe::listFromJson(list));
    EXPECT_FALSE(ShelfRecipe::listFromJson(json::parse(R"([{"id":"a","steps":[]}])")));
    EXPECT_EQ(ShelfRecipe::listFromJson(json::array()), std::vector<ShelfRecipe>{});
}

}  // namespace
