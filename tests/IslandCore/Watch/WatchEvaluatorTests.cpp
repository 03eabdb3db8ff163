#include "IslandCore/Watch/WatchEvaluator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

const Date kStart = Date::fromSecondsSince1970(1'800'000'000);

WatchObservation text(std::optional<std::string> value, double at = 0) {
    return {std::move(value), {}, {}, kStart.adding(at)};
}
WatchObservation signature(std::uint8_t fill, double at = 0) {
    return {{}, std::vector<std::uint8_t>(864, fill), {}, kStart.adding(at)};
}
WatchObservation bar(std::optional<double> progress, double at = 0) { return {{}, {}, progress, kStart.adding(at)}; }

struct Step {
    WatchObservation observation;
    WatchEvaluation expected;
};

void run(const char* name, const WatchRule& rule, const std::vector<Step>& steps) {
    WatchEvaluator evaluator(rule);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const WatchEvaluation got = evaluator.evaluate(steps[i].observation);
        EXPECT_EQ(got.fired, steps[i].expected.fired) << name << " step " << i;
        EXPECT_EQ(got.satisfied, steps[i].expected.satisfied) << name << " step " << i;
        EXPECT_EQ(got.status, steps[i].expected.status) << name << " step " << i;
        ASSERT_EQ(got.progress.has_value(), steps[i].expected.progress.has_value()) << name << " step " << i;
        if (got.progress) {
            EXPECT_NEAR(*got.progress, *steps[i].expected.progress, 0.005) << name << " step " << i;
        }
    }
}

TEST(WatchEvaluatorTest, TextRules) {
    run("needle ignores case and space runs", WatchRule::textAppears("Done"),
        {{text("Build   DONE"), {true, true, "Build   DONE", {}}}});
    run("two-word needle across a line break", WatchRule::textAppears("build done"),
        {{text("Build\nDone"), {true, true, "Build", {}}}});
    run("accent-free needle", WatchRule::textAppears("\u00e9"), {{text("E"), {true, true, "E", {}}}});
    run("empty and blank needles never match", WatchRule::textAppears(" \n"),
        {{text("anything"), {false, false, "anything", {}}}});
    run("empty needle", WatchRule::textAppears(""), {{text(""), {false, false, "", {}}}});

    run("pattern anchored at the start of the whole text", WatchRule::textMatches("^fail"),
        {{text("Failed: 3"), {true, true, "Failed: 3", {}}}, {text("Build\nFailed"), {false, false, "Build", {}}}});
    run("pattern that does not compile", WatchRule::textMatches("(unclosed"),
        {{text("(unclosed"), {false, false, "(unclosed", {}}}});
    // A runaway pattern stops at its work limit and counts as no match.
    run("catastrophic pattern", WatchRule::textMatches("(a+)+$"),
        {{text(std::string(40, 'a') + "!"), {false, false, "aaaaaaaaaaaaaaaaa\u2026", {}}}});

    run("text changes from its first sample", WatchRule::textChanges(),
        {{text("Caf\u00e9  Open"), {false, false, "Caf\u00e9  Open", {}}},
         {text("cafe open"), {false, false, "cafe open", {}}},
         {text("Closed"), {true, true, "Closed", {}}},
         {text(std::nullopt), {false, true, "", {}}},
         {text("cafe open"), {false, false, "cafe open", {}}},
         {text(""), {true, true, "", {}}}});
}

TEST(WatchEvaluatorTest, NumberRule) {
    const auto atLeast90 = WatchRule::number(WatchComparison::atLeast, 90);
    run("at least, percentage", atLeast90, {{text("95%"), {true, true, "95", 1.0}}});
    run("at least, below", atLeast90, {{text("Progress: 45 %"), {false, false, "45", 0.5}}});
    run("percentages before numbers", atLeast90, {{text("50% of 1,200 files"), {false, false, "50", 50.0 / 90}}});
    run("no digits", atLeast90, {{text("nothing"), {false, false, "\u2014", {}}}});
    run("negative value floors progress at 0", atLeast90, {{text("-5"), {false, false, "-5", 0.0}}});
    run("equal with a decimal comma", WatchRule::number(WatchComparison::equal, 3.5),
        {{text("3,5"), {true, true, "3.5", {}}}});
    run("at most has no progress", WatchRule::number(WatchComparison::atMost, 10),
        {{text("4"), {true, true, "4", {}}}});
    run("target 0 has no progress", WatchRule::number(WatchComparison::atLeast, 0),
        {{text("4"), {true, true, "4", {}}}});
}

TEST(WatchEvaluatorTest, PixelRules) {
    run("threshold 0 fires on the first sample", WatchRule::pixelsChange(0),
        {{signature(0), {true, true, "changed", {}}}});
    run("changes against the first sample only", WatchRule::pixelsChange(0.5),
        {{signature(0), {false, false, "watching", {}}},
         {signature(200), {true, true, "changed", {}}},
         {bar(0.5), {false, false, "", {}}},
         {signature(10), {false, false, "watching", {}}}});

    run("stops changing after 5 s", WatchRule::stopsChanging(5),
        {{signature(0, 0), {false, false, "changing", 0.0}},
         {signature(0, 2), {false, false, "changing", 0.4}},
         {signature(0, 6), {true, true, "idle", 1.0}},
         {signature(0, 7), {false, true, "idle", 1.0}},
         {signature(100, 8), {false, false, "changing", 0.0}}});
    // 0.01 of full scale between samples is still no change.
    WatchEvaluator evaluator(WatchRule::stopsChanging(5));
    std::vector<std::uint8_t> base(864, 100), nudged = base;
    for (std::size_t i = 0; i < 864; i += 1)
        nudged[i] = i % 100 < 20 ? 110 : 100;  // mean difference about 2.1/255 < 0.01
    evaluator.evaluate({{}, base, {}, kStart});
    EXPECT_TRUE(evaluator.evaluate({{}, nudged, {}, kStart.adding(5)}).satisfied);
    // No signature leaves the memory alone.
    run("missing signature", WatchRule::stopsChanging(5),
        {{signature(0, 0), {false, false, "changing", 0.0}},
         {bar(0.2, 3), {false, false, "", {}}},
         {signature(0, 5), {true, true, "idle", 1.0}}});
    run("zero seconds", WatchRule::stopsChanging(0), {{signature(0, 0), {true, true, "idle", {}}}});
}

TEST(WatchEvaluatorTest, ProgressBarAndCountdown) {
    run("full bar never trusted before a partial one", WatchRule::progressBar(1),
        {{bar(1.0), {false, false, "\u2014", {}}}, {bar(1.0), {false, false, "\u2014", {}}}});
    run("partial then full", WatchRule::progressBar(0.99),
        {{bar(0.3), {false, false, "30%", 0.3}}, {bar(1.0), {true, true, "100%", 1.0}}});
    run("0.99 is trusted at once", WatchRule::progressBar(0.99), {{bar(0.99), {true, true, "99%", 0.99}}});
    run("halves round away from zero", WatchRule::progressBar(0.9), {{bar(0.425), {false, false, "43%", 0.425}}});
    run("no reading", WatchRule::progressBar(0.5), {{text("x"), {false, false, "", {}}}});

    run("countdown to zero", WatchRule::countdownEnds(),
        {{text("4:05"), {false, false, "4:05", 0.0}},
         {text("2:00"), {false, false, "2:00", 1 - 120.0 / 245}},
         {text("nothing"), {false, false, "\u2014", {}}},
         {text("0:00"), {true, true, "0 s", 1.0}}});
    run("first sample already at zero", WatchRule::countdownEnds(), {{text("0:00"), {true, true, "0 s", {}}}});
}

TEST(WatchEvaluatorTest, FiresOnTheRisingEdgeOnly) {
    const auto rule = WatchRule::textAppears("done");
    run("fires once, re-arms after an unsatisfied sample", rule,
        {{text("done"), {true, true, "done", {}}},
         {text("done"), {false, true, "done", {}}},
         {text(std::nullopt), {false, false, "", {}}},
         {text("done"), {true, true, "done", {}}}});

    WatchEvaluator evaluator(rule);
    EXPECT_TRUE(evaluator.evaluate(text("done")).fired);
    evaluator.reset();
    EXPECT_EQ(evaluator, WatchEvaluator(rule));
    EXPECT_TRUE(evaluator.evaluate(text("done")).fired);

    // A new rule without reset keeps the memory: the edge stays high.
    evaluator.rule = WatchRule::textAppears("do");
    EXPECT_FALSE(evaluator.evaluate(text("done")).fired);
}

TEST(WatchRuleTest, JsonRoundTripsAndStrictReading) {
    const WatchRule rules[] = {
        WatchRule::textAppears("Done"), WatchRule::textMatches("\\bok\\b"),
        WatchRule::textChanges(),       WatchRule::number(WatchComparison::atMost, 12.5),
        WatchRule::pixelsChange(0.06),  WatchRule::stopsChanging(10),
        WatchRule::progressBar(0.99),   WatchRule::countdownEnds(),
    };
    for (const auto& rule : rules)
        EXPECT_EQ(WatchRule::fromJson(nlohmann::json::parse(rule.toJson().dump())), rule) << rule.toJson();
    EXPECT_EQ(WatchRule::number(WatchComparison::atLeast, 90).toJson(),
              nlohmann::json::parse(R"({"number":{"_0":"atLeast","_1":90}})"));
    EXPECT_EQ(WatchRule::textChanges().toJson(), nlohmann::json::parse(R"({"textChanges":{}})"));
    // Unknown keys beside the one kind, and extra payload keys, are ignored.
    EXPECT_EQ(WatchRule::fromJson(nlohmann::json::parse(R"({"x":1,"pixelsChange":{"_0":0.5,"more":true}})")),
              WatchRule::pixelsChange(0.5));

    const struct {
        const char* json;
        const char* message;
    } bad[] = {
        {R"({"textChanges":{},"countdownEnds":{}})", kWatchKeyCountError},
        {R"({"other":{}})", kWatchKeyCountError},
        {R"({"number":{"_0":"atleast","_1":3}})", nullptr},
        {R"({"number":{"_0":"atLeast"}})", nullptr},
        {R"({"textAppears":{"_0":5}})", nullptr},
        {R"({"textChanges":[]})", nullptr},
        {R"({"countdownEnds":null})", nullptr},
        {R"([])", nullptr},
    };
    for (const auto& c : bad) {
        try {
            WatchRule::fromJson(nlohmann::json::parse(c.json));
            ADD_FAILURE() << c.json << " was read";
        } catch (const WatchDecodeError& e) {
            if (c.message) {
                EXPECT_STREQ(e.what(), c.message) << c.json;
            }
        }
    }

    const struct {
        WatchRule rule;
        bool ocr, signature, bar;
    } needs[] = {
        {WatchRule::textAppears("x"), true, false, false},
        {WatchRule::textMatches("x"), true, false, false},
        {WatchRule::textChanges(), true, false, false},
        {WatchRule::number(WatchComparison::equal, 1), true, false, false},
        {WatchRule::countdownEnds(), true, false, false},
        {WatchRule::pixelsChange(0.1), false, true, false},
        {WatchRule::stopsChanging(1), false, true, false},
        {WatchRule::progressBar(1), false, false, true},
    };
    for (const auto& n : needs) {
        EXPECT_EQ(n.rule.needsOCR(), n.ocr) << n.rule.kindName();
        EXPECT_EQ(n.rule.needsSignature(), n.signature) << n.rule.kindName();
        EXPECT_EQ(n.rule.needsProgressBar(), n.bar) << n.rule.kindName();
    }
}

}  // namespace
