// The profile engine: the winner, the hold, manual choices and pause.

#include "IslandCore/Profiles/ProfileEngine.h"
#include "IslandCore/Profiles/ProfileSupport.h"

#include <gtest/gtest.h>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace ProfileEngineTests {

namespace {

using C = ProfileCondition;

const Date t0 = Date::fromSecondsSince1970(1'800'000'000);
const Calendar utc = Calendar::utc();

ProfileRule rule(std::string id, int64_t priority, std::vector<C> conditions, std::string profile) {
    return {std::move(id), "Rule", true, priority, false, std::move(conditions), std::move(profile)};
}

// What a snapshot holds, by the conditions below.
struct Facts {
    bool mic = false, camera = false, video = false, music = false;
};

ContextSnapshot snapshot(double seconds, Facts facts = {}) {
    ContextSnapshot s;
    s.now = t0.adding(seconds);
    s.micInUse = facts.mic;
    s.cameraInUse = facts.camera;
    s.videoPlaying = facts.video;
    s.audioPlaying = facts.music;
    return s;
}

// B and C both select P, X selects Q, M is the highest.
const std::vector<ProfileRule> rules{
    rule("B", 10, {{C::MicInUse{}}}, "P"),
    rule("C", 10, {{C::CameraInUse{}}}, "P"),
    rule("X", 5, {{C::MusicPlaying{}}, {C::VideoPlaying{}}}, "Q"),
    rule("M", 30, {{C::VideoPlaying{}}}, "M"),
};

TEST(ProfileEngineTest, Winner) {
    EXPECT_FALSE(ProfileEngine::winner({}, snapshot(0), utc));
    // Equal priorities: the earlier rule wins.
    EXPECT_EQ(ProfileEngine::winner(rules, snapshot(0, {.mic = true, .camera = true}), utc)->rule.id, "B");
    // Higher priority wins wherever it stands; reasons are what holds now.
    auto won = ProfileEngine::winner(rules, snapshot(0, {.mic = true, .video = true}), utc);
    EXPECT_EQ(won->rule.id, "M");
    EXPECT_EQ(ProfileEngine::winner(rules, snapshot(0, {.music = true}), utc)->reasons,
              std::vector<C>{{C::MusicPlaying{}}});

    ProfileEngine engine;
    EXPECT_FALSE(engine.evaluate({}, snapshot(0), false, utc));
    EXPECT_EQ(engine.active(), ProfileEngine::Decision{});
    EXPECT_EQ(engine.active().profileID, "default");
}

// One evaluation of a scripted sequence and what it should leave.
struct Step {
    double at;
    Facts facts;
    bool returns;
    std::string profile;
    std::optional<std::string> rule;
    std::optional<double> deadline;  // seconds after t0
};

void run(ProfileEngine& engine, const std::vector<Step>& steps, const char* name) {
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(name) + " at " + std::to_string(step.at));
        EXPECT_EQ(engine.evaluate(rules, snapshot(step.at, step.facts), false, utc), step.returns);
        EXPECT_EQ(engine.active().profileID, step.profile);
        EXPECT_EQ(engine.active().ruleID, step.rule);
        if (step.deadline)
            EXPECT_EQ(engine.pendingDeadline(), t0.adding(*step.deadline));
        else
            EXPECT_EQ(engine.pendingDeadline(), std::nullopt);
    }
}

TEST(ProfileEngineTest, HoldSequences) {
    const Facts mic{.mic = true}, camera{.camera = true}, music{.music = true}, none{};
    const struct {
        const char* name;
        double hold;
        std::vector<Step> steps;
    } cases[] = {
        {"commit after the hold",
         3,
         {{0, mic, false, "default", std::nullopt, 3},
          {2.9, mic, false, "default", std::nullopt, 3},
          {3.0, mic, true, "P", "B", std::nullopt}}},
        {"hold 0 commits at once", 0, {{0, mic, true, "P", "B", std::nullopt}}},
        {"the old winner back restarts the hold",
         3,
         {{0, mic, false, "default", std::nullopt, 3},
          {1, none, false, "default", std::nullopt, std::nullopt},
          {2, mic, false, "default", std::nullopt, 5},
          {4.9, mic, false, "default", std::nullopt, 5},
          {5, mic, true, "P", "B", std::nullopt}}},
        {"another rule of the same profile restarts the hold",
         3,
         {{-10, music, false, "default", std::nullopt, -7},
          {-7, music, true, "Q", "X", std::nullopt},
          {0, mic, false, "Q", "X", 3},
          {2, camera, false, "Q", "X", 5},
          {5, camera, true, "P", "C", std::nullopt}}},
        {"no rule any more returns to default",
         3,
         {{-3, music, false, "default", std::nullopt, 0},
          {0, music, true, "Q", "X", std::nullopt},
          {1, none, false, "Q", "X", 4},
          {4, none, true, "default", std::nullopt, std::nullopt}}},
        {"clock set back",
         3,
         {{0, mic, false, "default", std::nullopt, 3},
          {-100, mic, false, "default", std::nullopt, 3},
          {3, mic, true, "P", "B", std::nullopt}}},
    };
    for (const auto& c : cases) {
        ProfileEngine engine(c.hold);
        run(engine, c.steps, c.name);
    }
}

TEST(ProfileEngineTest, SameProfileOtherRuleAndReasons) {
    ProfileEngine engine(3);
    engine.evaluate(rules, snapshot(0, {.mic = true}), false, utc);
    ASSERT_TRUE(engine.evaluate(rules, snapshot(3, {.mic = true}), false, utc));
    // Rule C takes over P: committed after the hold, without a profile change.
    EXPECT_FALSE(engine.evaluate(rules, snapshot(10, {.camera = true}), false, utc));
    EXPECT_FALSE(engine.evaluate(rules, snapshot(13, {.camera = true}), false, utc));
    EXPECT_EQ(engine.active().ruleID, "C");
    EXPECT_EQ(engine.active().reasons, std::vector<C>{{C::CameraInUse{}}});

    // An any-of rule that keeps winning: reasons follow at once.
    ProfileEngine q(3);
    q.evaluate(rules, snapshot(0, {.music = true}), false, utc);
    q.evaluate(rules, snapshot(3, {.music = true}), false, utc);
    EXPECT_FALSE(q.evaluate(rules, snapshot(4, {.video = false, .music = true}), false, utc));
    const std::vector<ProfileRule> xOnly{rules[2]};
    EXPECT_FALSE(q.evaluate(xOnly, snapshot(5, {.video = true, .music = true}), false, utc));
    EXPECT_EQ(q.active().reasons, (std::vector<C>{{C::MusicPlaying{}}, {C::VideoPlaying{}}}));
    EXPECT_EQ(q.pendingDeadline(), std::nullopt);
}

TEST(ProfileEngineTest, ManualChoice) {
    const auto& builtIn = ProfileSupport::builtInRules();
    ContextSnapshot coding;
    coding.frontmostBundleID = "code";
    ContextSnapshot meeting = coding;
    meeting.cameraInUse = true;
    auto at = [](ContextSnapshot s, double seconds) {
        s.now = t0.adding(seconds);
        return s;
    };

    ProfileEngine engine(3);
    engine.setManual("media", builtIn, at(coding, 0), utc);
    EXPECT_EQ(engine.active(), (ProfileEngine::Decision{"media", std::nullopt, true, {}}));
    EXPECT_FALSE(engine.evaluate(builtIn, at(coding, 10), false, utc));
    EXPECT_EQ(engine.active().profileID, "media");
    // Another winner ends the choice; the hold keeps "media" on screen meanwhile.
    EXPECT_FALSE(engine.evaluate(builtIn, at(meeting, 20), false, utc));
    EXPECT_EQ(engine.active().profileID, "media");
    EXPECT_TRUE(engine.evaluate(builtIn, at(meeting, 23), false, utc));
    EXPECT_EQ(engine.active(), (ProfileEngine::Decision{"meeting", "builtin.meeting", false, {{C::CameraInUse{}}}}));

    // Chosen while no rule wins: stays until some rule holds.
    ProfileEngine idle(0);
    idle.setManual("coding", builtIn, at({}, 0), utc);
    EXPECT_FALSE(idle.evaluate(builtIn, at({}, 50), false, utc));
    EXPECT_EQ(idle.active().profileID, "coding");
    EXPECT_TRUE(idle.evaluate(builtIn, at(meeting, 60), false, utc));

    // "default" chosen while a rule wins, then nothing holds: stays default and manual.
    ProfileEngine back(3);
    back.setManual("default", builtIn, at(coding, 0), utc);
    EXPECT_FALSE(back.evaluate(builtIn, at({}, 1), false, utc));
    EXPECT_EQ(back.active(), (ProfileEngine::Decision{"default", std::nullopt, true, {}}));
}

TEST(ProfileEngineTest, PauseDropsThePendingSwitch) {
    ProfileEngine engine(3);
    engine.evaluate(rules, snapshot(0, {.mic = true}), false, utc);
    EXPECT_FALSE(engine.evaluate(rules, snapshot(5, {.mic = true}), true, utc));
    EXPECT_EQ(engine.pendingDeadline(), std::nullopt);
    EXPECT_EQ(engine.active().profileID, "default");
    // After the pause the hold counts from the first evaluation.
    EXPECT_FALSE(engine.evaluate(rules, snapshot(6, {.mic = true}), false, utc));
    EXPECT_EQ(engine.pendingDeadline(), t0.adding(9));

    // Equality ignores the pending start and the choice's recorded winner.
    ProfileEngine a(3), b(3);
    a.evaluate(rules, snapshot(0, {.mic = true}), false, utc);
    b.evaluate(rules, snapshot(1, {.mic = true}), false, utc);
    EXPECT_EQ(a, b);
    b.holdTime = 4;
    EXPECT_FALSE(a == b);
}

}  // namespace

}  // namespace ProfileEngineTests
