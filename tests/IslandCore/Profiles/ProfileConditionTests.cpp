// Application categories, condition matching (time ranges in a real time
// zone), summaries and the stored form of conditions.

#include "IslandCore/Profiles/ProfileCondition.h"
#include "IslandCore/Profiles/ProfileSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using C = ProfileCondition;

// Seconds since 1970 of a civil date at midnight UTC (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// A local time in New York in January 2027 (UTC-5, no daylight saving);
// 2027-01-08 is a Friday.
Date newYork(unsigned day, int hour, int minute) {
    const int64_t midnightUTC = daysFromCivil(2027, 1, day) * 86400;
    return Date::fromSecondsSince1970(static_cast<double>(midnightUTC + (hour + 5) * 3600 + minute * 60));
}

ContextSnapshot at(Date now) {
    ContextSnapshot s;
    s.now = now;
    return s;
}

TEST(AppCategoryTest, ClassifiesApplicationIDs) {
    const struct {
        std::optional<std::string> id;
        AppCategory expected;
    } cases[] = {
        {std::nullopt, AppCategory::other},
        {"com.apple.Safari", AppCategory::browsers},
        {"com.apple.Music", AppCategory::media},
        {"com.apple.FaceTime", AppCategory::meetings},
        {"com.jetbrains.intellij", AppCategory::ides},
        {"com.jetbrains", AppCategory::other},
        {"jetbrains-idea", AppCategory::ides},
        {"jetbrains", AppCategory::other},
        {"com.mitchellh.ghostty", AppCategory::ides},
        {"net.kovidgoyal.kitty", AppCategory::ides},
        {"com.github.wez.wezterm", AppCategory::ides},
        {"com.colliderli.iina", AppCategory::media},
        {"code", AppCategory::ides},
        {"org.gnome.Terminal", AppCategory::ides},
        {"zoom", AppCategory::meetings},
        {"com.tinyspeck.slackmacgap.huddle", AppCategory::meetings},
        {"slack", AppCategory::other},  // chatting is not a meeting
        {"com.slack.Slack", AppCategory::other},
        {"vlc", AppCategory::media},
        {"spotify", AppCategory::media},
        {"firefox-esr", AppCategory::browsers},
        {"Firefox", AppCategory::other},  // exact, case-sensitive
        {"org.gnome.Calculator", AppCategory::other},
    };
    for (const auto& c : cases) EXPECT_EQ(ProfileSupport::category(c.id), c.expected) << c.id.value_or("<none>");
    EXPECT_EQ(ProfileSupport::meetingApps().count("us.zoom.xos"), 1u);
    EXPECT_EQ(kAppCategoryNames.fromString("Ides"), std::nullopt);
}

TEST(ProfileConditionTest, FrontmostAndFlags) {
    ContextSnapshot none = at(newYork(8, 12, 0));
    ContextSnapshot code = none;
    code.frontmostBundleID = "code";
    ContextSnapshot battery = none;
    battery.onAC = false;
    battery.audioPlaying = true;
    battery.externalDisplay = true;
    const Calendar calendar("America/New_York");
    const struct {
        const char* name;
        C condition;
        const ContextSnapshot& snapshot;
        bool expected;
    } cases[] = {
        {"app, none in front", {C::AppFrontmost{{"code"}}}, none, false},
        {"app, listed", {C::AppFrontmost{{"vlc", "code"}}}, code, true},
        {"app, empty list", {C::AppFrontmost{{}}}, code, false},
        {"category other, none in front", {C::CategoryFrontmost{AppCategory::other}}, none, true},
        {"category ides, none in front", {C::CategoryFrontmost{AppCategory::ides}}, none, false},
        {"category ides", {C::CategoryFrontmost{AppCategory::ides}}, code, true},
        {"music follows audio", {C::MusicPlaying{}}, battery, true},
        {"music, nothing plays", {C::MusicPlaying{}}, none, false},
        {"on battery, on AC", {C::OnPower{false}}, none, false},
        {"on battery", {C::OnPower{false}}, battery, true},
        {"on power", {C::OnPower{true}}, none, true},
        {"no external display", {C::ExternalDisplay{false}}, none, true},
        {"external display", {C::ExternalDisplay{true}}, battery, true},
        {"camera", {C::CameraInUse{}}, none, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.condition.matches(c.snapshot, calendar), c.expected) << c.name;
}

TEST(ProfileConditionTest, TimeRangesInLocalTime) {
    const Calendar calendar("America/New_York");
    const C office{C::TimeRange{540, 1020, {}}};
    const C fridayNight{C::TimeRange{1320, 120, {6}}};
    const C never{C::TimeRange{600, 600, {}}};
    const struct {
        const char* name;
        const C& condition;
        Date now;
        bool expected;
    } cases[] = {
        {"16:59", office, newYork(8, 16, 59), true},
        {"17:00 is excluded", office, newYork(8, 17, 0), false},
        {"9:00", office, newYork(9, 9, 0), true},
        {"8:59", office, newYork(10, 8, 59), false},
        {"Friday 23:30", fridayNight, newYork(8, 23, 30), true},
        {"Friday 01:30", fridayNight, newYork(8, 1, 30), true},
        {"Saturday 01:30", fridayNight, newYork(9, 1, 30), false},
        {"Friday 02:00", fridayNight, newYork(8, 2, 0), false},
        {"Friday 12:00", fridayNight, newYork(8, 12, 0), false},
        {"start equals end", never, newYork(8, 10, 0), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.condition.matches(at(c.now), calendar), c.expected) << c.name;
    // The same moment read in UTC is five hours later: 17:59 is outside.
    EXPECT_FALSE(office.matches(at(newYork(8, 12, 59)), Calendar::utc())) << "12:59 New York is 17:59 UTC";
}

TEST(ProfileConditionTest, Summaries) {
    const struct {
        C condition;
        const char* expected;
    } cases[] = {
        {{C::AppFrontmost{{}}}, "one of 0 apps frontmost"},
        {{C::AppFrontmost{{"code"}}}, "code frontmost"},
        {{C::AppFrontmost{{"code", "vlc"}}}, "one of 2 apps frontmost"},
        {{C::CategoryFrontmost{AppCategory::ides}}, "IDE frontmost"},
        {{C::CategoryFrontmost{AppCategory::meetings}}, "meeting app frontmost"},
        {{C::TimeRange{540, 1020, {2, 3, 4, 5, 6}}}, "09:00\u201317:00 on 5 days"},
        {{C::TimeRange{540, 1020, {7}}}, "09:00\u201317:00 on 1 day"},
        {{C::TimeRange{540, 1020, {}}}, "09:00\u201317:00"},
        {{C::TimeRange{1320, 5, {}}}, "22:00\u201300:05"},
        {{C::CalendarEventInProgress{}}, "a calendar event is on"},
        {{C::CalendarEventSoon{}}, "a calendar event starts soon"},
        {{C::MicInUse{}}, "microphone in use"},
        {{C::CameraInUse{}}, "camera in use"},
        {{C::VideoPlaying{}}, "video playing"},
        {{C::MusicPlaying{}}, "music playing"},
        {{C::OnPower{true}}, "on power"},
        {{C::OnPower{false}}, "on battery"},
        {{C::ExternalDisplay{true}}, "external display connected"},
        {{C::ExternalDisplay{false}}, "no external display"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.condition.summary(), c.expected);
}

TEST(ProfileConditionTest, StoredFormRoundTrips) {
    const struct {
        C condition;
        const char* json;
    } cases[] = {
        {{C::AppFrontmost{{"com.apple.dt.Xcode"}}}, R"({"appFrontmost":{"_0":["com.apple.dt.Xcode"]}})"},
        {{C::CategoryFrontmost{AppCategory::meetings}}, R"({"categoryFrontmost":{"_0":"meetings"}})"},
        {{C::TimeRange{540, 1020, {2, 3, 4, 5, 6}}},
         R"({"timeRange":{"startMinute":540,"endMinute":1020,"weekdays":[2,3,4,5,6]}})"},
        {{C::CalendarEventInProgress{}}, R"({"calendarEventInProgress":{}})"},
        {{C::CalendarEventSoon{}}, R"({"calendarEventSoon":{}})"},
        {{C::MicInUse{}}, R"({"micInUse":{}})"},
        {{C::CameraInUse{}}, R"({"cameraInUse":{}})"},
        {{C::VideoPlaying{}}, R"({"videoPlaying":{}})"},
        {{C::MusicPlaying{}}, R"({"musicPlaying":{}})"},
        {{C::OnPower{true}}, R"({"onPower":{"_0":true}})"},
        {{C::ExternalDisplay{false}}, R"({"externalDisplay":{"_0":false}})"},
    };
    for (const auto& c : cases) {
        const nlohmann::json expected = nlohmann::json::parse(c.json);
        EXPECT_EQ(c.condition.toJson(), expected) << c.json;
        EXPECT_EQ(C::fromJson(expected), c.condition) << c.json;
    }
    // Unknown members are ignored beside one known kind.
    EXPECT_EQ(C::fromJson(nlohmann::json::parse(R"({"micInUse":{},"note":1})")), C{C::MicInUse{}});
}

TEST(ProfileConditionTest, RejectsMalformedConditions) {
    const struct {
        const char* json;
        const char* message;  // empty: any message
    } cases[] = {
        {R"({})", "Invalid number of keys found, expected one."},
        {R"({"micInUse":{},"cameraInUse":{}})", "Invalid number of keys found, expected one."},
        {R"({"unknown":{}})", "Invalid number of keys found, expected one."},
        {R"({"micInUse":true})", ""},
        {R"({"onPower":{}})", ""},
        {R"({"onPower":{"_0":1}})", ""},
        {R"({"categoryFrontmost":{"_0":"Ides"}})", ""},
        {R"({"timeRange":{"startMinute":540,"endMinute":1020}})", ""},
        {R"({"timeRange":{"startMinute":5.5,"endMinute":1020,"weekdays":[]}})", ""},
        {R"({"appFrontmost":{"_0":["a",1]}})", ""},
        {R"([])", ""},
    };
    for (const auto& c : cases) {
        try {
            C::fromJson(nlohmann::json::parse(c.json));
            ADD_FAILURE() << "decoded " << c.json;
        } catch (const ProfileDecodingError& error) {
            if (*c.message) {
                EXPECT_STREQ(error.what(), c.message) << c.json;
            }
        }
    }
}

}  // namespace
