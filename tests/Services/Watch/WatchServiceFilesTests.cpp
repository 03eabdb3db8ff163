// The watch list and the templates: loading, changing and storing.

#include "tests/Services/Watch/WatchTestBench.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

class WatchServiceFilesTest : public ::testing::Test, protected WatchTestBench {};

const char* kStoredWatch = R"([{"id":"0F0E0D0C-0B0A-0908-0706-050403020100","name":"Build","appName":"Term",
    "windowTitle":"make","windowID":7,"region":[[0.1,0.2],[0.3,0.4]],"rule":{"textAppears":{"_0":"done"}}}])";

TEST_F(WatchServiceFilesTest, LoadsWatchesWithDefaultsAndWritesEveryChange) {
    writeFile("watches.json", kStoredWatch);
    make();
    ASSERT_EQ(service->watches().value().size(), 1u);
    const RegionWatch loaded = service->watches().value()[0];
    EXPECT_EQ(loaded.interval, 1.5);
    EXPECT_TRUE(loaded.enabled);
    EXPECT_EQ(loaded.outcome, WatchOutcome{});

    RegionWatch second = watchOf(9, WatchRule::textChanges(), "Second");
    service->add(second);
    EXPECT_EQ(json::parse(readFile("watches.json")).size(), 2u);

    // update of an unknown id appends; of a known one replaces in place.
    RegionWatch third = watchOf(10, WatchRule::textChanges(), "Third");
    service->update(third);
    second.name = "Renamed";
    service->update(second);
    const json stored = json::parse(readFile("watches.json"));
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1]["name"], "Renamed");
    EXPECT_EQ(stored[2]["name"], "Third");
    EXPECT_FALSE(stored[1].contains("templateID"));

    // toggle of an unknown id writes nothing; remove of one still writes.
    std::filesystem::remove(support / "watches.json");
    service->toggle(UUID{});
    EXPECT_FALSE(std::filesystem::exists(support / "watches.json"));
    service->remove(UUID{});
    EXPECT_EQ(json::parse(readFile("watches.json")).size(), 3u);
    service->toggle(second.id);
    EXPECT_EQ(json::parse(readFile("watches.json"))[1]["enabled"], false);
    service->remove(loaded.id);
    EXPECT_EQ(json::parse(readFile("watches.json")).size(), 2u);
}

TEST_F(WatchServiceFilesTest, UnreadableFilesStartEmptyAndAreMovedAsideBeforeTheNextWrite) {
    const struct {
        const char* file;
        std::string bytes;
    } cases[] = {
        {"watches.json", "{\"not\": \"an array\"}"},
        {"watches.json", "[{\"name\":\"no id\"}]"},
        {"watches.json", "[garbage"},
        {"watch-templates.json", "[{\"id\":\"x\"}]"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(support);
        std::filesystem::create_directories(support);
        writeFile(c.file, c.bytes);
        make();
        EXPECT_TRUE(service->watches().value().empty()) << c.bytes;
        EXPECT_TRUE(service->templates().value().empty()) << c.bytes;
        // Loading touches nothing.
        EXPECT_EQ(readFile(c.file), c.bytes);

        if (std::string(c.file) == "watches.json")
            service->add(watchOf(1, WatchRule::textChanges()));
        else
            service->saveTemplate(WatchTemplate{"MINE", "Mine", "star", WatchRule::textChanges(), {}, false});
        const std::string aside =
            std::string(c.file) + ".unreadable-" + std::to_string(static_cast<long long>(queue.now().secondsSince1970));
        EXPECT_EQ(readFile(aside), c.bytes) << c.bytes;
        EXPECT_EQ(json::parse(readFile(c.file)).size(), 1u) << c.bytes;
    }
}

TEST_F(WatchServiceFilesTest, TemplatesAreStoredReplacedDuplicatedAndRemoved) {
    const WatchTemplate mine{"MINE", "Mine", "star", WatchRule::textChanges(), {}, false};
    service->saveTemplate(mine);
    service->saveTemplate(WatchTemplate{"OTHER", "Other", "star", WatchRule::textChanges(), {}, false});

    // A built-in id is never stored.
    std::filesystem::remove(support / "watch-templates.json");
    service->saveTemplate(WatchTemplate::builtIns()[0]);
    EXPECT_FALSE(std::filesystem::exists(support / "watch-templates.json"));

    WatchTemplate renamed = mine;
    renamed.name = "Renamed";
    service->saveTemplate(renamed);
    ASSERT_EQ(service->templates().value().size(), 2u);
    EXPECT_EQ(service->templates().value()[0].name, "Renamed");

    // Duplicates of a built-in carry its display name; two copies, two ids.
    const WatchTemplate a = service->duplicateTemplate(WatchTemplate::builtIns()[0]);
    const WatchTemplate b = service->duplicateTemplate(WatchTemplate::builtIns()[0]);
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.name, "Download finished copy");
    EXPECT_EQ(b.name, a.name);
    EXPECT_FALSE(a.isBuiltIn());
    EXPECT_EQ(a.rule, WatchTemplate::builtIns()[0].rule);
    EXPECT_EQ(json::parse(readFile("watch-templates.json")).size(), 4u);

    const std::string before = readFile("watch-templates.json");
    std::filesystem::remove(support / "watch-templates.json");
    service->removeTemplate("nobody");
    EXPECT_EQ(readFile("watch-templates.json"), before);
    service->removeTemplate("OTHER");
    EXPECT_EQ(service->templates().value().size(), 3u);

    make();
    EXPECT_EQ(service->templates().value().size(), 3u);
    EXPECT_EQ(service->templates().value()[0], renamed);
}

}  // namespace
