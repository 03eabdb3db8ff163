#include "IslandCore/Watch/RegionWatch.h"
#include "IslandCore/Watch/WatchTemplate.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using json = nlohmann::json;

// The build template's pattern as the catalogue held it when it was first
// asked for while the program's statics were still being made.
const std::string buildPatternAtStart = [] {
    const WatchRule& rule = WatchTemplate::builtIns()[1].rule;
    const auto* matches = std::get_if<WatchRule::TextMatches>(&rule.kind);
    return matches ? matches->pattern : std::string("(not a text match)");
}();

TEST(WatchTemplateTest, TheCatalogueIsWholeWhenAskedForDuringStartUp) {
    EXPECT_EQ(buildPatternAtStart, WatchTemplate::resultPattern);
    EXPECT_FALSE(buildPatternAtStart.empty());
}

TEST(WatchTemplateTest, BuiltInCatalogue) {
    const auto& builtIns = WatchTemplate::builtIns();
    ASSERT_EQ(builtIns.size(), 8u);
    const char* ids[] = {"builtin.download",  "builtin.build",   "builtin.upload", "builtin.render",
                         "builtin.threshold", "builtin.changed", "builtin.idle",   "builtin.countdown"};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(builtIns[i].id, ids[i]);
        EXPECT_TRUE(builtIns[i].isBuiltIn());
        EXPECT_EQ(builtIns[i].outcome, WatchOutcome{});
    }
    EXPECT_EQ(builtIns[1].rule, WatchRule::textMatches(std::string(WatchTemplate::resultPattern)));
    EXPECT_EQ(WatchTemplate::donePattern.size(), 88u);
    EXPECT_EQ(WatchTemplate::resultPattern.size(), 111u);
    EXPECT_TRUE((WatchTemplate{"builtin.custom", "", "", WatchRule::textChanges(), {}, false}.isBuiltIn()));
    EXPECT_FALSE((WatchTemplate{"Builtin.x", "", "", WatchRule::textChanges(), {}, false}.isBuiltIn()));
}

TEST(WatchTemplateTest, ProposedRules) {
    const WatchTemplate& download = WatchTemplate::builtIns()[0];
    const WatchTemplate& threshold = WatchTemplate::builtIns()[4];
    const struct {
        const WatchTemplate& from;
        std::string text;
        double aspect;
        WatchRule expected;
    } cases[] = {
        {threshold, "", 10, threshold.rule},
        {threshold, "45%", 1, threshold.rule},
        {download, " \n ", 5, WatchRule::progressBar(0.99)},
        {download, " \n ", std::nextafter(5.0, 0.0), WatchRule::stopsChanging(10)},
        {download, "", NAN, WatchRule::stopsChanging(10)},
        {download, "45% \u2014 2:00 left", 1, WatchRule::number(WatchComparison::atLeast, 100)},
        {download, "2 min left", 1, WatchRule::countdownEnds()},
        {download, "Saving file", 1, WatchRule::textMatches(std::string(WatchTemplate::donePattern))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.from.proposedRule(c.text, c.aspect), c.expected) << c.text << " " << c.aspect;
}

TEST(WatchTemplateTest, JsonAndDuplicates) {
    WatchTemplate mine{
        "0F0E0D0C-0B0A-0908-0706-050403020100",        "Mine", "star", WatchRule::number(WatchComparison::equal, 3),
        {false, true, WatchFollowUp::startTimer(300)}, true};
    EXPECT_EQ(WatchTemplate::fromJson(json::parse(mine.toJson().dump())), mine);

    const WatchTemplate a = mine.duplicate("A", "Mine copy"), b = mine.duplicate("B", "Mine copy");
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.rule, b.rule);
    EXPECT_EQ(a.outcome, mine.outcome);
    EXPECT_EQ(a.symbol, mine.symbol);
    EXPECT_EQ(a.adapts, mine.adapts);

    json missing = mine.toJson();
    missing.erase("adapts");
    EXPECT_THROW(WatchTemplate::fromJson(missing), WatchDecodeError);
}

TEST(WatchOutcomeTest, LenientFollowUpStrictFlags) {
    const struct {
        const char* json;
        std::optional<WatchOutcome> expected;
    } cases[] = {
        {R"({})", WatchOutcome{}},
        {R"({"sound":false,"alert":false,"followUp":{"none":{}}})", WatchOutcome{false, false, WatchFollowUp::none()}},
        {R"({"followUp":{"somethingElse":{}}})", WatchOutcome{}},
        {R"({"followUp":{"openFile":{"path":"/tmp/a"},"none":{}}})", WatchOutcome{}},
        {R"({"followUp":{"runShortcut":{"name":"Ping"}}})",
         WatchOutcome{true, true, WatchFollowUp::runShortcut("Ping")}},
        {R"({"followUp":{"startTimer":{}}})", WatchOutcome{}},
        {R"({"sound":"yes"})", std::nullopt},
        {R"({"alert":1})", std::nullopt},
    };
    for (const auto& c : cases) {
        if (c.expected)
            EXPECT_EQ(WatchOutcome::fromJson(json::parse(c.json)), *c.expected) << c.json;
        else
            EXPECT_THROW(WatchOutcome::fromJson(json::parse(c.json)), WatchDecodeError) << c.json;
    }
    try {
        WatchFollowUp::fromJson(json::parse(R"({"openFile":{"path":"x"},"none":{}})"));
        ADD_FAILURE();
    } catch (const WatchDecodeError& e) {
        EXPECT_STREQ(e.what(), kWatchKeyCountError);
    }
    for (const auto& followUp : {WatchFollowUp::none(), WatchFollowUp::openFile("/a b"),
                                 WatchFollowUp::runShortcut("S"), WatchFollowUp::startTimer(1.5)})
        EXPECT_EQ(WatchFollowUp::fromJson(json::parse(followUp.toJson().dump())), followUp);
}

TEST(RegionWatchTest, JsonDefaultsAndRequiredFields) {
    const json minimal = json::parse(R"({"id":"0f0e0d0c-0b0a-0908-0706-050403020100","name":"Build","appName":"Term",
        "windowTitle":"make","windowID":4194311,"region":[[0.1,0.2],[0.3,0.4]],"rule":{"textChanges":{}},
        "appBundleID":null,"extra":1})");
    const RegionWatch watch = RegionWatch::fromJson(minimal);
    EXPECT_EQ(watch.interval, 1.5);
    EXPECT_TRUE(watch.enabled);
    EXPECT_EQ(watch.outcome, WatchOutcome{});
    EXPECT_FALSE(watch.appBundleID);
    EXPECT_FALSE(watch.templateID);
    EXPECT_EQ(watch.region, Rect(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(watch.windowID, 4194311u);

    const json written = watch.toJson();
    EXPECT_FALSE(written.contains("appBundleID"));
    EXPECT_FALSE(written.contains("templateID"));
    EXPECT_EQ(written["id"], "0F0E0D0C-0B0A-0908-0706-050403020100");
    EXPECT_EQ(written["region"], json::parse("[[0.1,0.2],[0.3,0.4]]"));
    EXPECT_EQ(RegionWatch::fromJson(json::parse(written.dump())), watch);

    RegionWatch full = watch;
    full.appBundleID = "org.gnome.Terminal";
    full.templateID = "builtin.build";
    full.outcome = {true, false, WatchFollowUp::openFile("/tmp/x")};
    full.interval = 10;
    full.enabled = false;
    EXPECT_EQ(RegionWatch::fromJson(json::parse(full.toJson().dump())), full);

    for (const char* key : {"id", "name", "appName", "windowTitle", "windowID", "region", "rule"}) {
        json broken = minimal;
        broken.erase(key);
        EXPECT_THROW(RegionWatch::fromJson(broken), WatchDecodeError) << key;
    }
    for (const char* value : {"-1", "4294967296", "1.5", "\"7\""}) {
        json broken = minimal;
        broken["windowID"] = json::parse(value);
        EXPECT_THROW(RegionWatch::fromJson(broken), WatchDecodeError) << value;
    }
    json badRegion = minimal;
    badRegion["region"] = json::parse("[[0.1],[0.3,0.4]]");
    EXPECT_THROW(RegionWatch::fromJson(badRegion), WatchDecodeError);
}

}  // namespace
