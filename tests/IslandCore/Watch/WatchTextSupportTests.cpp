#include "IslandCore/Watch/WatchTextSupport.h"
#include "IslandCore/Watch/WatchVerdict.h"
#include "tests/TestComponents.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace WatchTextSupport;

// Every reading below, once in the C locale and once under a German one
// (decimal comma), which must change nothing.
void inBothLocales(const std::function<void()>& checks) {
    checks();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korvid-watch-locale";
    std::filesystem::create_directories(folder);
    if (TestComponents::useGermanLocale(folder)) {
        SCOPED_TRACE("de_DE.UTF-8");
        checks();
    }
    std::setlocale(LC_ALL, "C");
}

TEST(WatchTextSupportTest, NormalizedFoldsCaseAccentsAndWhiteSpace) {
    inBothLocales([] {
        const std::pair<const char*, const char*> cases[] = {
            {"  \u00c7ok   BA\u015eARILI\nOldu ", "cok basarili oldu"},
            {"", ""},
            {" \t\n\u2003", ""},
            {"Build   DONE", "build done"},
            {"Caf\u00e9\u00a0au\tlait", "cafe au lait"},
        };
        for (const auto& [text, expected] : cases) EXPECT_EQ(normalized(text), expected) << text;
    });
}

TEST(WatchTextSupportTest, ShortenedTakesTheFirstNonEmptyLine) {
    const struct {
        std::string text;
        int limit;
        std::string expected;
    } cases[] = {
        {"\n\nFirst line\nSecond", 18, "First line"},
        {"abcdefghijklmnopqrstuvwxyz0123", 18, "abcdefghijklmnopq\u2026"},
        {"exactly eighteen!!", 18, "exactly eighteen!!"},
        {"", 18, ""},
        {"\r\n\u2028   \nx", 18, "   "},
        {"e\u0301e\u0301e\u0301", 2, "e\u0301\u2026"},  // characters, not code points
        {"abc", 1, "\u2026"},
    };
    for (const auto& c : cases) EXPECT_EQ(shortened(c.text, c.limit), c.expected) << c.text;
}

TEST(WatchTextSupportTest, PercentagesAndNumbersInOrder) {
    inBothLocales([] {
        const std::pair<const char*, std::vector<double>> percentCases[] = {
            {"Upload 45% (%30 left), 12,5 % done", {45, 30, 12.5}},
            {"1,000%", {1}},
            {"no sign here 45", {}},
        };
        for (const auto& [text, expected] : percentCases) EXPECT_EQ(percentages(text), expected) << text;

        const std::pair<const char*, std::vector<double>> numberCases[] = {
            {"-1,234.50 and 7", {-1234.5, 7}},
            {"3 999 items", {3999}},
            {"version 2.5.1", {2.5, 1}},
            {"1,234", {1234}},
            {"12,5", {12.5}},
            {"1.234,5", {1.234, 5}},
            {"12,345", {12345}},
            {"no digits", {}},
        };
        for (const auto& [text, expected] : numberCases) EXPECT_EQ(numbers(text), expected) << text;
    });
}

TEST(WatchTextSupportTest, RemainingTimes) {
    inBothLocales([] {
        const std::pair<const char*, std::optional<double>> cases[] = {
            {"ETA 1:02:03", 3723},  {"12:34 remaining", 754}, {"12:345", std::nullopt}, {"5 min 30 sec", 330},
            {"2 saat 15 dk", 8100}, {"3 days", std::nullopt}, {"1h 30m", 5400},         {"2 hours 5 minutes", 7500},
            {"1,5 MIN", 90},        {"10:30", 630},           {"", std::nullopt},       {"4:05", 245},
        };
        for (const auto& [text, expected] : cases) EXPECT_EQ(remaining(text), expected) << text;
    });
}

TEST(WatchTextSupportTest, FormatsNumbersAndDurations) {
    inBothLocales([] {
        const std::pair<double, const char*> numberCases[] = {
            {42.0, "42"}, {3.14159, "3.1"}, {-0.0, "0"}, {-3, "-3"}, {2.5, "2.5"},
        };
        for (const auto& [value, expected] : numberCases) EXPECT_EQ(format(value), expected) << value;
        // Values no integer can hold still give a short text and never stop the program.
        EXPECT_FALSE(format(1e300).empty());
        EXPECT_EQ(format(INFINITY), "inf");
        EXPECT_EQ(format(NAN), "nan");

        const std::pair<double, const char*> durationCases[] = {
            {-5, "0 s"},
            {0, "0 s"},
            {42, "42 s"},
            {59.6, "1:00"},
            {245, "4:05"},
            {3599.5, "1:00:00"},
            {25 * 3600 + 61, "25:01:01"},
            {NAN, "0 s"},
        };
        for (const auto& [value, expected] : durationCases) EXPECT_EQ(formatDuration(value), expected) << value;
        EXPECT_FALSE(formatDuration(INFINITY).empty());
    });
}

TEST(WatchVerdictTest, FailureWordsWinAndZeroCountsAreNoFailure) {
    const std::pair<const char*, WatchVerdict> cases[] = {
        {"0 errors, 12 passed", WatchVerdict::success},
        {"Tests FAILED", WatchVerdict::failure},
        {"\u2705 Done", WatchVerdict::success},
        {"0 warnings", WatchVerdict::neutral},
        {"Derleme ba\u015far\u0131s\u0131z", WatchVerdict::failure},
        {"10 errors", WatchVerdict::failure},
        {"3 passed, 1 failed", WatchVerdict::failure},
        {"Build \u2718", WatchVerdict::failure},
        {"", WatchVerdict::neutral},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(WatchVerdictSupport::of(text), expected) << text;
}

}  // namespace
