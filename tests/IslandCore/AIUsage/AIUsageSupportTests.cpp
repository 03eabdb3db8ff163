#include "IslandCore/AIUsage/AIUsageSupport.h"
#include "IslandCore/AIUsage/LimitAlertTracker.h"
#include "tests/TestComponents.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Limit = UsageSnapshot::Limit;
using Level = AIUsageSupport::LimitLevel;

Limit limit(std::optional<double> used, std::string state = "fresh", std::optional<int64_t> minutes = std::nullopt,
            std::string window = "five_hour", std::string provider = "anthropic") {
    Limit l;
    l.provider = std::move(provider);
    l.window = std::move(window);
    l.windowMinutes = minutes;
    l.usedPct = used;
    l.state = std::move(state);
    l.accuracy = "exact";
    return l;
}

// Identifies a limit in the expectations by its used percentage.
std::optional<double> headlinePct(const std::vector<Limit>& limits) {
    auto h = AIUsageSupport::headline(limits);
    return h ? h->usedPct : std::nullopt;
}

TEST(AIUsageHeadline, FreshShortestWindowFirstInListOrder) {
    struct Case {
        const char* what;
        std::vector<Limit> limits;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"fresh 300 min beats fresh week", {limit(40, "fresh", 300), limit(70, "fresh", 10080)}, 40},
        {"stale 300 min loses to fresh week", {limit(40, "stale", 300), limit(70, "fresh", 10080)}, 70},
        {"both stale: shorter window", {limit(40, "stale", 300), limit(70, "stale", 10080)}, 40},
        {"same window: first listed", {limit(10, "fresh", 300), limit(20, "fresh", 300)}, 10},
        {"fresh without window loses to fresh with one", {limit(10, "fresh"), limit(20, "fresh", 10080)}, 20},
        {"fresh without window beats a stale one", {limit(30, "behind", 300), limit(10, "fresh")}, 10},
        {"two without window: first listed", {limit(5, "fresh"), limit(6, "fresh")}, 5},
        {"a limit without percentage never counts", {limit(std::nullopt, "fresh", 1), limit(50, "stale", 10080)}, 50},
        {"only limits without percentage", {limit(std::nullopt, "fresh", 300)}, std::nullopt},
        {"no limits", {}, std::nullopt},
        {"\"Fresh\" is not fresh", {limit(1, "Fresh", 300), limit(2, "fresh", 10080)}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(headlinePct(c.limits), c.expected) << c.what;
}

// Feeds one limit's readings to a tracker; the thresholds announced after each.
std::vector<std::vector<double>> alertsFor(const std::vector<Limit>& readings, LimitAlertTracker& tracker) {
    std::vector<std::vector<double>> out;
    for (const Limit& reading : readings) {
        std::vector<double> thresholds;
        for (const auto& alert : tracker.update({reading})) thresholds.push_back(alert.threshold);
        out.push_back(thresholds);
    }
    return out;
}

Limit reading(double used, std::optional<int64_t> reset = 1000, std::string state = "fresh") {
    Limit l = limit(used, std::move(state), 300);
    l.resetsAtMs = reset;
    return l;
}

TEST(LimitAlertTracker, ThresholdCrossingsTable) {
    using R = std::vector<Limit>;
    using A = std::vector<std::vector<double>>;
    struct Case {
        const char* what;
        R readings;
        A expected;
    };
    const Case cases[] = {
        {"50, 85, 90, 96, 97",
         {reading(50), reading(85), reading(90), reading(96), reading(97)},
         {{}, {80}, {}, {95}, {}}},
        {"a first 97 announces 95 only, and 80 stays quiet", {reading(97), reading(93)}, {{95}, {}}},
        {"90 then 84 re-arms (drop of 6)", {reading(90), reading(84)}, {{80}, {80}}},
        {"90 then 86 does not (drop of 4)", {reading(90), reading(86)}, {{80}, {}}},
        {"no reset time: re-armed by drops only",
         {reading(90, std::nullopt), reading(84, std::nullopt), reading(86, std::nullopt)},
         {{80}, {80}, {}}},
        {"a new reset time at 10, then 82",
         {reading(85, 1000), reading(10, 2000), reading(82, 2000)},
         {{80}, {}, {80}}},
        {"stale 90 remembered, then fresh 90", {reading(90, 1000, "stale"), reading(90, 1000)}, {{}, {80}}},
        {"stale 90 after an announced fresh 90",
         {reading(90), reading(90, 1000, "stale"), reading(90)},
         {{80}, {}, {}}},
        {"exactly 80 and 95", {reading(80), reading(95)}, {{80}, {95}}},
        {"without percentage nothing is read or written",
         {reading(90), limit(std::nullopt), reading(90)},
         {{80}, {}, {}}},
    };
    for (const Case& c : cases) {
        LimitAlertTracker tracker({95, 80});
        EXPECT_EQ(alertsFor(c.readings, tracker), c.expected) << c.what;
    }
}

TEST(LimitAlertTracker, LimitsAreKeptApartAndAnnouncedInSnapshotOrder) {
    LimitAlertTracker tracker({80, 95});
    Limit week = reading(96);
    week.window = "seven_day";
    Limit hours = reading(81);
    const auto alerts = tracker.update({hours, week});
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0], (LimitAlertTracker::Alert{hours, 80}));
    EXPECT_EQ(alerts[1], (LimitAlertTracker::Alert{week, 95}));
    EXPECT_TRUE(tracker.update({hours, week}).empty());
    EXPECT_EQ(tracker.thresholds(), (std::vector<double>{80, 95}));
}

TEST(AIUsageLabels, TablesAndFallbacks) {
    struct Case {
        std::string (*label)(std::string_view);
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {AIUsageSupport::providerLabel, "anthropic", "Claude"},
        {AIUsageSupport::providerLabel, "openai", "OpenAI"},
        {AIUsageSupport::providerLabel, "google", "Google"},
        {AIUsageSupport::providerLabel, "mistral", "Mistral"},
        {AIUsageSupport::providerLabel, "Anthropic", "Anthropic"},
        {AIUsageSupport::windowLabel, "five_hour", "5 h"},
        {AIUsageSupport::windowLabel, "seven_day", "Week"},
        {AIUsageSupport::windowLabel, "weekly", "Week"},
        {AIUsageSupport::windowLabel, "thirty_day", "30 d"},
        {AIUsageSupport::windowLabel, "monthly", "30 d"},
        {AIUsageSupport::windowLabel, "daily", "Day"},
        {AIUsageSupport::windowLabel, "one_day", "Day"},
        {AIUsageSupport::windowLabel, "seven_day_opus", "seven day opus"},
        {AIUsageSupport::toolLabel, "claude_code", "Claude Code"},
        {AIUsageSupport::toolLabel, "chatgpt_desktop", "ChatGPT"},
        {AIUsageSupport::toolLabel, "opencode", "OpenCode"},
        {AIUsageSupport::toolLabel, "gemini_cli", "Gemini Cli"},
        {AIUsageSupport::toolLabel, "GEMINI_CLI", "Gemini Cli"},
        {AIUsageSupport::accuracyLabel, "exact", "Exact"},
        {AIUsageSupport::accuracyLabel, "EXACT", "Exact"},
        {AIUsageSupport::accuracyLabel, "captured", "Captured"},
        {AIUsageSupport::accuracyLabel, "\u00E9tat final", "\u00C9tat Final"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.label(c.in), c.out) << c.in;
}

// The numbers of the section and the wing ignore the process locale.
TEST(AIUsageFormats, NumbersUnderAGermanLocale) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("korvid-locale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(TestComponents::useGermanLocale(folder))
        << "setlocale(de_DE.UTF-8) failed (localedef needs the package locales)";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the locale is in effect";

    const std::pair<int64_t, const char*> tokens[] = {
        {999, "999"}, {1'500, "1.5K"}, {999'950, "1000.0K"},         {2'500'000, "2.5M"}, {1'000'000'000, "1.0B"},
        {-5, "-5"},   {0, "0"},        {INT64_MAX, "9223372036.9B"},
    };
    for (const auto& [n, text] : tokens) EXPECT_EQ(AIUsageSupport::compactTokens(n), text) << n;

    const std::pair<double, const char*> costs[] = {
        {99.999, "$100.00"}, {100, "$100"}, {0, "$0.00"}, {-3.5, "$-3.50"}, {1234.5, "$1234"}, {0.125, "$0.12"},
    };
    for (const auto& [x, text] : costs) EXPECT_EQ(AIUsageSupport::cost(x), text) << x;

    struct DisplayCase {
        Limit limit;
        bool remaining;
        const char* text;
        double value;
    };
    const DisplayCase displays[] = {
        {limit(79.5), false, "80%", 79.5},
        {limit(79.5), true, "21%", 20.5},
        {limit(42, "stale"), false, "~42%", 42},
        {limit(104), false, "104%", 104},
        {limit(104), true, "0%", 0},
        {limit(120, "behind"), true, "~0%", 0},
        {limit(42.5), false, "43%", 42.5},
        {limit(-0.5), false, "-1%", -0.5},
        {limit(1e300), false, "1000000000000000%", 1e300},
    };
    for (const DisplayCase& c : displays) {
        const auto shown = AIUsageSupport::display(c.limit, c.remaining);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->text, c.text) << *c.limit.usedPct << (c.remaining ? " remaining" : " used");
        EXPECT_EQ(shown->value, c.value);
    }
    EXPECT_FALSE(AIUsageSupport::display(limit(std::nullopt), false));

    std::setlocale(LC_ALL, "C");
    std::filesystem::remove_all(folder);
}

TEST(AIUsageFormats, LevelsFillsDatesAndAlerts) {
    const std::pair<std::optional<double>, Level> levels[] = {
        {79.9, Level::normal}, {80, Level::warning},   {94.99, Level::warning},
        {95, Level::critical}, {120, Level::critical}, {std::nullopt, Level::normal},
    };
    for (const auto& [pct, level] : levels) EXPECT_EQ(AIUsageSupport::level(pct), level) << pct.value_or(-1);

    EXPECT_EQ(AIUsageSupport::fillFraction(120), 1.0);
    EXPECT_EQ(AIUsageSupport::fillFraction(42), 0.42);
    EXPECT_EQ(AIUsageSupport::fillFraction(std::nullopt), 0.0);
    EXPECT_EQ(AIUsageSupport::fillFraction(-3), 0.0);

    EXPECT_EQ(AIUsageSupport::date(1'700'000'000), AIUsageSupport::date(1'700'000'000'000));
    EXPECT_EQ(AIUsageSupport::date(99'999'999'999).secondsSince1970, 99'999'999'999.0);
    EXPECT_EQ(AIUsageSupport::date(100'000'000'000).secondsSince1970, 100'000'000.0);
    EXPECT_EQ(AIUsageSupport::date(1'700'000'000'250).secondsSince1970, 1'700'000'000.25);

    EXPECT_EQ(AIUsageSupport::alertText(limit(85), 80), "Claude 5 h 80%");
    EXPECT_EQ(AIUsageSupport::alertText(limit(96, "fresh", 10080, "weekly", "openai"), 95), "OpenAI Week 95%");
    EXPECT_EQ(AIUsageSupport::alertText(limit(96), 95.7), "Claude 5 h 95%");
}

AIUsageSupport::DateFormat plainFormat() {
    return {[](std::string_view key) { return std::string(key); },
            [](Date d) { return "REL(" + std::to_string(static_cast<int64_t>(d.secondsSince1970)) + ")"; },
            [](Date d) { return "TIME(" + std::to_string(static_cast<int64_t>(d.secondsSince1970)) + ")"; }};
}

TEST(AIUsageFormats, DetailLine) {
    const auto with = [](Limit l, auto change) {
        change(l);
        return l;
    };
    struct Case {
        Limit limit;
        const char* detail;
    };
    const Case cases[] = {
        {limit(10), ""},
        {limit(42.5, "stale"), "old reading"},
        {limit(1, "behind"), "used since the reading"},
        {limit(1, "reset"), "window has reset"},
        {with(limit(1), [](Limit& l) { l.resetsAtMs = 1'700'000'000; }), "resets REL(1700000000)"},
        {with(limit(1), [](Limit& l) { l.resetsAtMs = 1'700'000'000'000; }), "resets REL(1700000000)"},
        {with(limit(1, "stale"),
              [](Limit& l) {
                  l.resetsAtMs = 1'700'000'000'000;
                  l.forecast = UsageSnapshot::Forecast{"fills", 3, 1'700'000'100'000, 100};
              }),
         "old reading \u00B7 resets REL(1700000000) \u00B7 fills around TIME(1700000100)"},
        {with(limit(1),
              [](Limit& l) {
                  l.forecast = UsageSnapshot::Forecast{"safe", 1, std::nullopt, 62.5};
              }),
         "~63% at reset"},
        {with(limit(1),
              [](Limit& l) {
                  l.forecast = UsageSnapshot::Forecast{"idle", std::nullopt, std::nullopt, std::nullopt};
              }),
         ""},
    };
    for (const Case& c : cases) EXPECT_EQ(AIUsageSupport::detail(c.limit, plainFormat()), c.detail);
}

TEST(AIUsageFormats, LiveStatusLines) {
    using Live = UsageSnapshot::LiveStatus;
    const std::pair<Live, const char*> cases[] = {
        {{"claude", "ok", std::nullopt, 1'700'000'000'000, std::nullopt}, "Read REL(1700000000)"},
        {{"claude", "ok", std::nullopt, std::nullopt, std::nullopt}, "Read "},
        {{"claude", "ok", std::nullopt, 99'000, std::nullopt}, "Read REL(99)"},
        {{"codex", "waiting", std::nullopt, 1'700'000'000'000, 1}, "Last read REL(1700000000)"},
        {{"codex", "waiting", std::nullopt, std::nullopt, 1}, "Last read \u2014"},
        {{"codex", "not_installed", "gone", std::nullopt, std::nullopt}, "CLI not found"},
        {{"codex", "error", std::nullopt, std::nullopt, 1}, "Read failed: "},
        {{"codex", "error", "not signed in", 5, 1}, "Read failed: not signed in"},
        {{"codex", "weird", "x", std::nullopt, std::nullopt}, "Read failed: x"},
    };
    for (const auto& [status, text] : cases) EXPECT_EQ(AIUsageSupport::liveText(status, plainFormat()), text);
}

TEST(AIUsageFormats, LiveToolSwitches) {
    using List = std::vector<std::string>;
    auto tools = AIUsageSupport::settingLiveTool({}, "codex", true);
    tools = AIUsageSupport::settingLiveTool(tools, "claude", true);
    EXPECT_EQ(tools, (List{"codex", "claude"}));
    tools = AIUsageSupport::settingLiveTool(tools, "codex", false);
    tools = AIUsageSupport::settingLiveTool(tools, "codex", true);
    EXPECT_EQ(tools, (List{"claude", "codex"}));
    EXPECT_EQ(AIUsageSupport::settingLiveTool({"codex", "claude", "codex"}, "codex", false), (List{"claude"}));
    EXPECT_EQ(AIUsageSupport::settingLiveTool({"codex", "codex"}, "codex", true), (List{"codex"}));
}

TEST(AIUsageFormats, SubstitutionOfFormats) {
    EXPECT_EQ(AIUsageSupport::substitute("resets %@", "tomorrow"), "resets tomorrow");
    EXPECT_EQ(AIUsageSupport::substitute("~%d%% at reset", "63"), "~63% at reset");
    EXPECT_EQ(AIUsageSupport::substitute("100%", "x"), "100%");
}

}  // namespace
