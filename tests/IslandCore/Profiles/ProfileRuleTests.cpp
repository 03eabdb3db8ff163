// Rules, profiles, the built-ins, the island's sections under a profile and
// the stored profile set.

#include "IslandCore/Profiles/ProfileSet.h"
#include "IslandCore/Profiles/ProfileSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using C = ProfileCondition;
using Strings = std::vector<std::string>;

ProfileRule rule(std::vector<C> conditions, bool matchAll, bool enabled = true) {
    return {"r", "R", enabled, 10, matchAll, std::move(conditions), "p"};
}

TEST(ProfileRuleTest, MatchedConditions) {
    ContextSnapshot mic;
    mic.micInUse = true;
    ContextSnapshot both = mic;
    both.cameraInUse = true;
    const std::vector<C> cameraMic{{C::CameraInUse{}}, {C::MicInUse{}}};
    const struct {
        const char* name;
        ProfileRule rule;
        const ContextSnapshot& snapshot;
        std::vector<C> expected;
    } cases[] = {
        {"any-of: only what holds", rule(cameraMic, false), mic, {{C::MicInUse{}}}},
        {"all-of: one fails", rule(cameraMic, true), mic, {}},
        {"all-of: all hold", rule(cameraMic, true), both, cameraMic},
        {"disabled", rule(cameraMic, false, false), both, {}},
        {"no conditions, any-of", rule({}, false), both, {}},
        {"no conditions, all-of", rule({}, true), both, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.rule.matchedConditions(c.snapshot, Calendar::utc()), c.expected) << c.name;
}

TEST(IslandProfileTest, SuppressesByIdOrDottedPrefix) {
    IslandProfile ai{"p", "P", "star", std::nullopt, std::nullopt, {"ai"}};
    EXPECT_TRUE(ai.suppresses("ai"));
    EXPECT_TRUE(ai.suppresses("ai.limits"));
    EXPECT_FALSE(ai.suppresses("aim"));
    EXPECT_FALSE(ai.suppresses("a"));
    EXPECT_FALSE(IslandProfile{}.suppresses("ai"));
}

TEST(ProfileSupportTest, BuiltIns) {
    Strings ids;
    for (const auto& p : ProfileSupport::builtInProfiles()) ids.push_back(p.id);
    EXPECT_EQ(ids, (Strings{"default", "meeting", "coding", "media"}));
    const auto& rules = ProfileSupport::builtInRules();
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].id, "builtin.meeting");
    EXPECT_EQ(rules[1].name, "Watching");
    EXPECT_EQ(rules[2].toJson(),
              nlohmann::json::parse(R"({"id":"builtin.coding","name":"Coding","enabled":true,"priority":10,)"
                                    R"("matchAll":false,"conditions":[{"categoryFrontmost":{"_0":"ides"}}],)"
                                    R"("profileID":"coding"})"));
    EXPECT_EQ(ProfileSupport::builtInProfiles()[3].toJson(),
              nlohmann::json::parse(R"({"id":"media","name":"Media","symbol":"play.rectangle",)"
                                    R"("sections":["music","audio","home"],"defaultSection":"music",)"
                                    R"("suppressedActivities":["downloads","ai","watch","keepawake"]})"));
    EXPECT_TRUE(ProfileSupport::isBuiltInProfile("meeting"));
    EXPECT_FALSE(ProfileSupport::isBuiltInProfile("custom.1"));
}

TEST(ProfileSupportTest, SectionsUnderAProfile) {
    const auto& meeting = ProfileSupport::builtInProfiles()[1];
    const Strings visible{"home", "music", "calendar", "notes", "timer", "audio", "camera", "shelf"};
    IslandProfile hidden{"h", "H", "star", Strings{"weather", "clipboard"}, std::nullopt, {}};
    IslandProfile twice{"t", "T", "star", Strings{"notes", "timer", "notes"}, std::nullopt, {}};
    const struct {
        const char* name;
        std::optional<IslandProfile> profile;
        Strings visible, running, expected;
    } cases[] = {
        {"the meeting example",
         meeting,
         visible,
         {"music"},
         {"calendar", "notes", "timer", "audio", "camera", "home", "music"}},
        {"no profile", std::nullopt, visible, {"music"}, visible},
        {"the default profile", ProfileSupport::builtInProfiles()[0], visible, {"music"}, visible},
        {"every section hidden", hidden, {"home", "music"}, {"music"}, {"home", "music"}},
        {"hidden running section", meeting, {"calendar", "home"}, {"music"}, {"calendar", "home"}},
        {"running section already listed", meeting, {"calendar", "home"}, {"home"}, {"calendar", "home"}},
        {"listed twice", twice, {"notes", "timer"}, {"timer"}, {"notes", "timer", "notes"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProfileSupport::sections(c.profile, c.visible, c.running), c.expected) << c.name;
}

TEST(ProfileSupportTest, HoldSecondsAsRead) {
    EXPECT_EQ(ProfileSupport::holdSeconds(std::nan("")), 3);
    EXPECT_EQ(ProfileSupport::holdSeconds(INFINITY), 3);
    EXPECT_EQ(ProfileSupport::holdSeconds(-2), 0);
    EXPECT_EQ(ProfileSupport::holdSeconds(1e9), 3600);
    EXPECT_EQ(ProfileSupport::holdSeconds(0.5), 0.5);
}

TEST(ProfileSetTest, StoredFormAndCompletion) {
    ProfileSet set{ProfileSupport::builtInProfiles(), ProfileSupport::builtInRules()};
    IslandProfile bare{"custom.1", "Mine", "star", std::nullopt, std::nullopt, {}};
    set.profiles.push_back(bare);
    const nlohmann::json json = set.toJson();
    EXPECT_FALSE(json["profiles"][4].contains("sections"));
    EXPECT_FALSE(json["profiles"][4].contains("defaultSection"));
    EXPECT_EQ(ProfileSet::decode(json.dump()), set);

    // Only a custom profile: the four built-ins follow it, rules stay as read.
    ProfileSet custom = ProfileSet::decode(
        R"({"profiles":[{"id":"custom.1","name":"Mine","symbol":"star","suppressedActivities":[]}],"rules":[]})");
    custom.completeBuiltIns();
    Strings ids;
    for (const auto& p : custom.profiles) ids.push_back(p.id);
    EXPECT_EQ(ids, (Strings{"custom.1", "default", "meeting", "coding", "media"}));
    EXPECT_TRUE(custom.rules.empty());
}

TEST(ProfileSetTest, RejectsDamagedSets) {
    const char* cases[] = {
        "not json",
        R"({"profiles":[]})",
        R"({"rules":[]})",
        R"({"profiles":[{"id":"a","name":"A","symbol":"s"}],"rules":[]})",
        R"({"profiles":[{"id":"a","name":"A","symbol":"s","suppressedActivities":[],"sections":"x"}],"rules":[]})",
        R"({"profiles":[],"rules":[{"id":"r","name":"R","enabled":true,"priority":1,"matchAll":true,"conditions":[{}],"profileID":"p"}]})",
        R"({"profiles":[],"rules":[{"id":"r","name":"R","enabled":true,"priority":1,"matchAll":true,"conditions":[]}]})",
    };
    for (const char* text : cases) EXPECT_THROW(ProfileSet::decode(text), ProfileDecodingError) << text;
}

}  // namespace
