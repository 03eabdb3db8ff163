#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "countwell/tallyloom-core/core/Accuracy.h"
#include "countwell/tallyloom-core/core/JsonAccess.h"
#include "countwell/tallyloom-core/core/LimitWindow.h"
#include "countwell/tallyloom-core/core/Provider.h"
#include "countwell/tallyloom-core/core/ShortHash.h"
#include "countwell/tallyloom-core/core/TimeSupport.h"
#include "countwell/tallyloom-core/core/Tool.h"
#include "countwell/tallyloom-core/ingest/ParserKind.h"
#include "countwell/tallyloom-core/ingest/ParserOutput.h"

using namespace tallyloom;

TEST(CoreVocabulary, EnumTextsAreExactAndRoundTrip) {
    for (Tool tool : kAllTools) EXPECT_EQ(toolFromString(toString(tool)), tool);
    for (Provider provider : kAllProviders) EXPECT_EQ(providerFromString(toString(provider)), provider);
    for (ParserKind kind : kAllParserKinds) EXPECT_EQ(parserKindFromString(toString(kind)), kind);
    EXPECT_EQ(toolFromString("claude_desktop"), Tool::claude_desktop);
    for (const char* text : {"Codex", "codex ", "", "CLAUDE_CODE"})
        EXPECT_EQ(toolFromString(text), std::nullopt) << text;
    EXPECT_EQ(providerFromString("OpenAI"), std::nullopt);

    EXPECT_EQ(accuracyFromString("exact"), Accuracy::exact);
    EXPECT_EQ(accuracyFromString("captured"), Accuracy::captured);
    for (const char* text : {"Exact", "estimated", "", "whatever"})
        EXPECT_EQ(accuracyFromString(text), Accuracy::estimated);
}

TEST(CoreVocabulary, WindowMinutes) {
    const std::pair<std::string, std::optional<int64_t>> cases[] = {
        {"five_hour", 300},
        {"one_day", 1440},
        {"seven_day", 10080},
        {"seven_day_opus", 10080},
        {"seven_day_sonnet", 10080},
        {"thirty_day", 43200},
        {"90m", 90},
        {"+90m", 90},
        {"090m", 90},
        {"300m", 300},
        {"527040m", 527040},
        {"1m", 1},
        {"", std::nullopt},
        {"0m", std::nullopt},
        {"-5m", std::nullopt},
        {"527041m", std::nullopt},
        {"m", std::nullopt},
        {"+m", std::nullopt},
        {"5M", std::nullopt},
        {" 5m", std::nullopt},
        {"5 m", std::nullopt},
        {"99999999999999999999m", std::nullopt},
        {"Five_hour", std::nullopt},
    };
    for (const auto& [text, minutes] : cases) EXPECT_EQ(LimitWindow::window_minutes(text), minutes) << text;
}

TEST(CoreVocabulary, WindowIds) {
    const std::pair<int64_t, std::optional<std::string>> cases[] = {
        {300, "five_hour"}, {1440, "one_day"},    {10080, "seven_day"},      {43200, "thirty_day"},
        {1, "1m"},          {90, "90m"},          {527040, "527040m"},       {527041, std::nullopt},
        {0, std::nullopt},  {-300, std::nullopt}, {INT64_MIN, std::nullopt},
    };
    for (const auto& [minutes, id] : cases) EXPECT_EQ(LimitWindow::window_id(minutes), id) << minutes;
    // Round trip through minutes gives the canonical id.
    EXPECT_EQ(LimitWindow::window_id(*LimitWindow::window_minutes("300m")), "five_hour");
}

TEST(CoreVocabulary, ParseTimestamp) {
    const int64_t base = 1767323045000;  // 2026-01-02T03:04:05Z
    const std::pair<std::string, std::optional<int64_t>> cases[] = {
        {"2026-01-02T03:04:05Z", base},
        {"2026-01-02t03:04:05z", base},
        {"2026-01-02 03:04:05.123456789+02:00", base - 7200000 + 123},
        {"2026-01-02T03:04:05.5Z", base + 500},
        {"2026-01-02T03:04:05.9999999999999Z", base + 999},
        {"2026-01-02T03:04:05-01:30", base + 5400000},
        {"2026-01-02T03:04:05\xE2\x88\x92"
         "01:30",
         base + 5400000},
        {"2016-12-31T23:59:60Z", 1483228800000},
        {"1969-12-31T23:59:59.999Z", -1},
        {"2024-02-29T00:00:00Z", 1709164800000},
        {"2026-02-30T00:00:00Z", std::nullopt},
        {"2025-02-29T00:00:00Z", std::nullopt},
        {"2026-01-02T03:04:05", std::nullopt},
        {"2026-01-02T03:04:05Z ", std::nullopt},
        {"2026-01-02T24:00:00Z", std::nullopt},
        {"2026-01-02T03:60:00Z", std::nullopt},
        {"2026-01-02T03:04:05+0100", std::nullopt},
        {"2026-01-02T03:04:05+24:00", std::nullopt},
        {"2026-01-02T03:04:05.Z", std::nullopt},
        {"2026-01-02X03:04:05Z", std::nullopt},
        {"2026-1-02T03:04:05Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, ms] : cases) EXPECT_EQ(TimeSupport::parse_timestamp_ms(text), ms) << text;
}

TEST(CoreVocabulary, ShortHashIsFirstEightDigestBytes) {
    EXPECT_EQ(short_hash(""), "e3b0c44298fc1c14");
    EXPECT_EQ(short_hash("abc"), "ba7816bf8f01cfea");
}

TEST(CoreVocabulary, NowIsWallClockMilliseconds) {
    const int64_t now = TimeSupport::now_ms();
    EXPECT_GT(now, 1700000000000);
    EXPECT_LT(now, 4102444800000);
}

TEST(CoreVocabulary, JsonAccessorsAgreeForBothParsers) {
    const std::string doc = R"({"s":"5","big":18446744073709551615,"neg":-5,"f":2.9,"nf":-2.9,"e":1e3,"huge":1e30,
        "t":true,"n":null,"o":{"s":"x"},"seven":7})";
    nlohmann::json n = nlohmann::json::parse(doc);
    simdjson::dom::parser parser;
    simdjson::dom::element d = parser.parse(doc);

    struct Case {
        const char* key;
        std::optional<int64_t> i64;
        std::optional<double> f64;
        uint64_t u64;
    };
    const Case cases[] = {
        {"s", std::nullopt, std::nullopt, 0},
        {"big", INT64_MAX, 18446744073709551615.0, UINT64_MAX},
        {"neg", -5, -5.0, 0},
        {"f", 2, 2.9, 2},
        {"nf", -2, -2.9, 0},
        {"e", 1000, 1000.0, 1000},
        {"huge", INT64_MAX, 1e30, UINT64_MAX},
        {"t", std::nullopt, std::nullopt, 0},
        {"n", std::nullopt, std::nullopt, 0},
        {"o", std::nullopt, std::nullopt, 0},
        {"missing", std::nullopt, std::nullopt, 0},
        {"seven", 7, 7.0, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(json_i64(n, c.key), c.i64) << c.key;
        EXPECT_EQ(json_i64(d, c.key), c.i64) << c.key;
        EXPECT_EQ(json_f64(n, c.key), c.f64) << c.key;
        EXPECT_EQ(json_f64(d, c.key), c.f64) << c.key;
        EXPECT_EQ(json_u64(n, c.key), c.u64) << c.key;
        EXPECT_EQ(json_u64(d, c.key), c.u64) << c.key;
    }
    EXPECT_EQ(json_str(n, "s"), "5");
    EXPECT_EQ(json_str(d, "s"), "5");
    for (const char* key : {"n", "o", "seven", "missing"}) {
        EXPECT_EQ(json_str(n, key), std::nullopt) << key;
        EXPECT_EQ(json_str(d, key), std::nullopt) << key;
    }
    // A value that is not an object has no members.
    EXPECT_EQ(json_str(nlohmann::json::array({1}), "s"), std::nullopt);
    EXPECT_EQ(json_u64(n["seven"], "x"), 0u);
    EXPECT_TRUE(json_is_true(d, "t"));
    EXPECT_FALSE(json_is_true(d, "n"));
}

TEST(CoreVocabulary, WarningListKeepsFirst99AndLatest) {
    ParserOutput output;
    for (int i = 1; i <= 150; ++i) output.warn("w" + std::to_string(i));
    EXPECT_EQ(output.warning_count, 150u);
    ASSERT_EQ(output.warnings.size(), 100u);
    EXPECT_EQ(output.warnings[98], "w99");
    EXPECT_EQ(output.warnings[99], "w150");
}
