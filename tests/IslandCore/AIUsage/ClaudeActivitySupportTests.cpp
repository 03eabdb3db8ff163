#include "IslandCore/AIUsage/ClaudeActivitySupport.h"
#include "IslandCore/AIUsage/ClaudeSessionTracker.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;
using Event = ClaudeEvent;
using Change = ClaudeChange;

const Date kNow = Date::fromSecondsSince1970(1767225600);
// 2025-03-01T09:00:00Z
const Date kNine = Date::fromSecondsSince1970(1740819600);

std::optional<Event> decode(const Json& line) { return ClaudeActivitySupport::event(line.dump(), kNow); }

Json line(const char* type, Json extra = Json::object()) {
    Json j = {{"type", type}, {"timestamp", "2025-03-01T09:00:00Z"}, {"cwd", "/work/code/app"}};
    j.update(extra);
    return j;
}

TEST(ClaudeActivitySupport, Timestamps) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"2025-03-01T09:00:00.250Z", kNine.secondsSince1970 + 0.25},
        {"2025-03-01T09:00:00Z", kNine.secondsSince1970},
        {"2025-03-01T09:00:00+01:00", kNine.secondsSince1970 - 3600},
        {"2025-03-01T09:00:00.5-02:30", kNine.secondsSince1970 + 9000.5},
        {"2024-02-29T00:00:00Z", 1709164800},
        {"2025-03-01 09:00:00", std::nullopt},
        {"2025-03-01T09:00:00", std::nullopt},
        {"2025-03-01T09:00:00.Z", std::nullopt},
        {"2025-02-29T09:00:00Z", std::nullopt},
        {"2025-13-01T09:00:00Z", std::nullopt},
        {"2025-03-01T24:00:00Z", std::nullopt},
        {"2025-03-01T09:00:00Z ", std::nullopt},
        {"2025-03-01T09:00:00+0100", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, seconds] : cases) {
        const auto parsed = ClaudeActivitySupport::date(text);
        EXPECT_EQ(parsed ? std::optional<double>(parsed->secondsSince1970) : std::nullopt, seconds) << text;
    }

    // An unusable timestamp is the caller's now.
    const auto fallback = decode(line("assistant", {{"timestamp", "2025-03-01 09:00:00"}}));
    EXPECT_EQ(fallback, (Event{Event::Activity{kNow}}));
    EXPECT_EQ(decode(line("assistant", {{"timestamp", 5}})), (Event{Event::Activity{kNow}}));
}

TEST(ClaudeActivitySupport, LineDecodingTable) {
    const auto user = [](Json content, Json extra = Json::object()) {
        Json j = line("user", extra);
        j["message"] = {{"role", "user"}, {"content", std::move(content)}};
        return j;
    };
    const Event prompt{Event::Prompt{kNine, "app"}};
    const Event activity{Event::Activity{kNine}};
    const Event interrupted{Event::Interrupted{kNine}};
    struct Case {
        const char* what;
        std::string text;
        std::optional<Event> expected;
    };
    const Case cases[] = {
        {"blank line", "", std::nullopt},
        {"an array", "[1]", std::nullopt},
        {"type a number", line("assistant", {{"type", 3}}).dump(), std::nullopt},
        {"no type", R"({"timestamp":"2025-03-01T09:00:00Z"})", std::nullopt},
        {"unknown type", line("summary").dump(), std::nullopt},
        {"assistant", line("assistant").dump(), activity},
        {"assistant sidechain", line("assistant", {{"isSidechain", true}}).dump(), std::nullopt},
        {"assistant not sidechain", line("assistant", {{"isSidechain", false}}).dump(), activity},
        {"turn end", line("system", {{"subtype", "turn_duration"}, {"durationMs", 42000}}).dump(),
         Event{Event::TurnEnded{kNine, 42000.0, "app"}}},
        {"turn end, fractional", line("system", {{"subtype", "turn_duration"}, {"durationMs", 1.5}}).dump(),
         Event{Event::TurnEnded{kNine, 1.5, "app"}}},
        {"turn end, duration as text", line("system", {{"subtype", "turn_duration"}, {"durationMs", "9"}}).dump(),
         Event{Event::TurnEnded{kNine, std::nullopt, "app"}}},
        {"other system line", line("system", {{"subtype", "compact_boundary"}}).dump(), std::nullopt},
        {"system without subtype", line("system").dump(), std::nullopt},
        {"prompt text", user("fix the tests").dump(), prompt},
        {"prompt without cwd",
         [&] {
             Json j = user("go");
             j.erase("cwd");
             return j.dump();
         }(),
         Event{Event::Prompt{kNine, std::nullopt}}},
        {"meta user line", user("caveat", {{"isMeta", true}}).dump(), std::nullopt},
        {"interruption", user("[Request interrupted by user]").dump(), interrupted},
        {"interruption prefix later in the text", user("see [Request interrupted by user]").dump(), prompt},
        {"interruption in a text part",
         user(Json::array({{{"type", "text"}, {"text", "[Request interrupted by user for tool use]"}}})).dump(),
         interrupted},
        {"text parts", user(Json::array({{{"type", "text"}, {"text", "a"}}, {{"type", "image"}}})).dump(), prompt},
        {"tool_result beats text",
         user(Json::array({{{"type", "text"}, {"text", "a"}}, {{"type", "tool_result"}, {"content", "x"}}})).dump(),
         activity},
        {"tool_result beats an interruption text",
         user(Json::array({{{"type", "text"}, {"text", "[Request interrupted"}}, {{"type", "tool_result"}}})).dump(),
         activity},
        {"only images", user(Json::array({{{"type", "image"}}})).dump(), std::nullopt},
        {"text part without text", user(Json::array({{{"type", "text"}, {"text", 5}}})).dump(), std::nullopt},
        {"a non-object part", user(Json::array({{{"type", "tool_result"}}, 5})).dump(), std::nullopt},
        {"content a number", user(5).dump(), std::nullopt},
        {"message not an object", line("user", {{"message", "hi"}}).dump(), std::nullopt},
        {"message without content", line("user", {{"message", Json::object()}}).dump(), std::nullopt},
        {"cut-off line", line("assistant").dump().substr(0, 20), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ClaudeActivitySupport::event(c.text, kNow), c.expected) << c.what;
}

TEST(ClaudeActivitySupport, ProjectNames) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"/work/code/app", "app"},
        {"/work/code/app/", "app"},
        {"/work/code/app//", "app"},
        {"/", "/"},
        {"//", "/"},
        {"", std::nullopt},
        {"app", "app"},
        {"C:\\x", "C:\\x"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(ClaudeActivitySupport::project(path), name) << path;
    EXPECT_EQ(decode(line("user", {{"cwd", ""}, {"message", {{"content", "x"}}}})),
              (Event{Event::Prompt{kNine, std::nullopt}}));
    EXPECT_EQ(decode(line("user", {{"cwd", 7}, {"message", {{"content", "x"}}}})),
              (Event{Event::Prompt{kNine, std::nullopt}}));
}

TEST(ClaudeActivitySupport, ElapsedText) {
    const std::pair<double, const char*> cases[] = {
        {-5, "0 s"},
        {0, "0 s"},
        {7, "7 s"},
        {59.9, "59 s"},
        {60, "1:00"},
        {725, "12:05"},
        {3599, "59:59"},
        {3600, "1:00:00"},
        {90187, "25:03:07"},
        {1e300, "277777777777:46:40"},
        {INFINITY, "277777777777:46:40"},
        {NAN, "0 s"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(ClaudeActivitySupport::formatElapsed(seconds), text) << seconds;
}

ClaudeSessionTracker tracker() { return ClaudeSessionTracker(15, 1200); }

Event promptAt(double seconds, std::optional<std::string> project = "app") {
    return {Event::Prompt{kNine.adding(seconds), std::move(project)}};
}
Event endAt(double seconds, std::optional<double> ms = std::nullopt,
            std::optional<std::string> project = std::nullopt) {
    return {Event::TurnEnded{kNine.adding(seconds), ms, std::move(project)}};
}

TEST(ClaudeSessionTracker, TurnsStartFinishAndStop) {
    auto t = tracker();
    EXPECT_EQ(t.apply(promptAt(0), "s"), (std::vector<Change>{{Change::Started{"s"}}}));
    EXPECT_TRUE(t.apply(promptAt(5, std::nullopt), "s").empty()) << "a second prompt continues the turn";
    EXPECT_EQ(t.working().at("s"), (ClaudeSessionTracker::Working{kNine, kNine.adding(5), std::nullopt}));
    EXPECT_TRUE(t.apply({Event::Activity{kNine.adding(2)}}, "s").empty());
    EXPECT_EQ(t.working().at("s").lastActivity, kNine.adding(5)) << "an earlier activity never moves it back";
    EXPECT_EQ(t.apply(endAt(20), "s"), (std::vector<Change>{{Change::Finished{"s", std::nullopt, 20, true}}}))
        << "measured from the first prompt; the last prompt had no project";
    EXPECT_TRUE(t.working().empty());

    struct Case {
        const char* what;
        Event end;
        Change expected;
    };
    const Case cases[] = {
        {"durationMs 42000 wins over the measure", endAt(3, 42000.0), {Change::Finished{"s", "app", 42, true}}},
        {"14 s is silent", endAt(14), {Change::Finished{"s", "app", 14, false}}},
        {"15.0 s notifies", endAt(15), {Change::Finished{"s", "app", 15, true}}},
        {"the end's project wins", endAt(30, std::nullopt, "other"), {Change::Finished{"s", "other", 30, true}}},
        {"huge durationMs", endAt(1, 1e300), {Change::Finished{"s", "app", 1e297, true}}},
        {"interrupted", Event{Event::Interrupted{kNine}}, {Change::Stopped{"s"}}},
    };
    for (const Case& c : cases) {
        auto fresh = tracker();
        fresh.apply(promptAt(0), "s");
        EXPECT_EQ(fresh.apply(c.end, "s"), std::vector<Change>{c.expected}) << c.what;
    }

    auto idle = tracker();
    EXPECT_TRUE(idle.apply(endAt(5, 42000.0), "s").empty());
    EXPECT_TRUE(idle.apply({Event::Interrupted{kNine}}, "s").empty());
    EXPECT_TRUE(idle.apply({Event::Activity{kNine}}, "s").empty()) << "activity never starts a session";
    EXPECT_TRUE(idle.working().empty());
}

TEST(ClaudeSessionTracker, ExpiryAndHeadline) {
    auto t = tracker();
    EXPECT_FALSE(t.headline());
    t.apply(promptAt(0, "late"), "b");
    t.apply(promptAt(-300, "early"), "c");
    t.apply(promptAt(100), "a");
    EXPECT_EQ(t.headline(), (ClaudeSessionTracker::Headline{kNine.adding(-300), "early", 3}));

    EXPECT_EQ(t.expire(kNine.adding(1250)), (std::vector<Change>{{Change::Stopped{"b"}}, {Change::Stopped{"c"}}}));
    EXPECT_EQ(t.headline(), (ClaudeSessionTracker::Headline{kNine.adding(100), "app", 1}));
    auto u = tracker();
    u.apply(promptAt(0), "x");
    EXPECT_TRUE(u.expire(kNine.adding(1200)).empty()) << "exactly 1200 s is not yet stale";
    EXPECT_EQ(u.expire(kNine.adding(1200.001)), (std::vector<Change>{{Change::Stopped{"x"}}}));

    auto v = tracker();
    for (const char* id : {"b", "c", "a"}) v.apply(promptAt(0), id);
    EXPECT_EQ(v.expire(kNine.adding(2000)),
              (std::vector<Change>{{Change::Stopped{"a"}}, {Change::Stopped{"b"}}, {Change::Stopped{"c"}}}));
}

}  // namespace
