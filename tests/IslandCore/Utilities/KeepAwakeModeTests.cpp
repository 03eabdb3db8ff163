// Keep-awake modes as stored in the settings: their JSON forms both ways.

#include "IslandCore/Utilities/KeepAwakeMode.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace KeepAwakeModeTests {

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
    // Whole seconds are written without a fraction, as the stored form has them.
    const struct {
        double referenceSeconds;
        const char* text;
    } times[] = {{90, R"({"until":{"_0":90}})"},
                 {90.5, R"({"until":{"_0":90.5}})"},
                 {-12, R"({"until":{"_0":-12}})"},
                 {0, R"({"until":{"_0":0}})"},
                 {1e300, R"({"until":{"_0":1e+300}})"}};
    for (const auto& t : times)
        EXPECT_EQ(KeepAwakeMode::until(Date::fromReferenceSeconds(t.referenceSeconds)).toJson().dump(), t.text);
    const KeepAwakeMode modes[] = {KeepAwakeMode::indefinitely(), KeepAwakeMode::whileApps({"x", "x"}),
                                   KeepAwakeMode::whileApps({}), KeepAwakeMode::whileExternalDisplay(),
                                   KeepAwakeMode::until(Date::fromReferenceSeconds(-12.25))};
    for (const auto& mode : modes) EXPECT_EQ(KeepAwakeMode::fromJson(mode.toJson()), mode) << mode.toJson().dump();
}

}  // namespace

}  // namespace KeepAwakeModeTests
