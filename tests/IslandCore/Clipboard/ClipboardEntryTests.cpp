#include "IslandCore/Clipboard/ClipboardEntry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace {

ClipboardEntry fullEntry() {
    ClipboardEntry entry;
    entry.id = *UUID::parse("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    entry.kind = ClipboardEntry::Kind::files;
    entry.copiedAt = Date::fromSecondsSince1970(1767225600.123456789);
    entry.filePaths = std::vector<std::string>{"/tmp/a b.txt", "/tmp/ü.png"};
    entry.sourceBundleID = "org.gnome.Nautilus";
    entry.isPinned = true;
    entry.contentHash = "0123456789abcdef";
    return entry;
}

TEST(ClipboardEntryTests, RoundTripsExactlyAndLeavesAbsentFieldsOut) {
    ClipboardEntry text;
    text.id = *UUID::parse("00000000-0000-0000-0000-0000000000AB");
    text.kind = ClipboardEntry::Kind::link;
    text.copiedAt = Date::fromSecondsSince1970(0.1 + 0.2);
    text.text = "  https://example.com\n";
    text.contentHash = "x";
    const std::vector<ClipboardEntry> list{fullEntry(), text};

    const std::string dumped = ClipboardEntry::listToJson(list).dump();
    auto back = ClipboardEntry::listFromJson(nlohmann::json::parse(dumped));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, list);
    EXPECT_EQ((*back)[1].copiedAt.secondsSince1970, 0.1 + 0.2);

    const auto json = nlohmann::json::parse(dumped);
    EXPECT_EQ(json[0]["id"], "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    EXPECT_EQ(json[0]["kind"], "files");
    EXPECT_FALSE(json[0].contains("text"));
    EXPECT_FALSE(json[0].contains("imageFile"));
    EXPECT_FALSE(json[1].contains("filePaths"));
    EXPECT_FALSE(json[1].contains("sourceBundleID"));
    EXPECT_EQ(dumped.find('\n'), std::string::npos);
}

TEST(ClipboardEntryTests, ReadsNullAsAbsentAndRejectsTheWholeFileForOneBadEntry) {
    const auto good = ClipboardEntry::listToJson({fullEntry()})[0];
    struct Case {
        const char* name;
        std::function<void(nlohmann::ordered_json&)> edit;
        bool readable;
    };
    const Case cases[] = {
        {"null optional",
         [](auto& j) {
             j["text"] = nullptr;
             j["filePaths"] = nullptr;
         },
         true},
        {"unknown key", [](auto& j) { j["extra"] = 1; }, true},
        {"lower-case id", [](auto& j) { j["id"] = "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"; }, true},
        {"unknown kind", [](auto& j) { j["kind"] = "video"; }, false},
        {"bad id", [](auto& j) { j["id"] = "not-a-uuid"; }, false},
        {"missing isPinned", [](auto& j) { j.erase("isPinned"); }, false},
        {"missing contentHash", [](auto& j) { j.erase("contentHash"); }, false},
        {"missing copiedAt", [](auto& j) { j.erase("copiedAt"); }, false},
        {"string copiedAt", [](auto& j) { j["copiedAt"] = "1"; }, false},
        {"number text", [](auto& j) { j["text"] = 5; }, false},
        {"path not a string", [](auto& j) { j["filePaths"] = nlohmann::json::array({1}); }, false},
        {"pin as number", [](auto& j) { j["isPinned"] = 1; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::ordered_json bad = good;
        c.edit(bad);
        nlohmann::json file =
            nlohmann::json::array({nlohmann::json::parse(good.dump()), nlohmann::json::parse(bad.dump())});
        auto read = ClipboardEntry::listFromJson(file);
        EXPECT_EQ(read.has_value(), c.readable);
        if (read && std::string(c.name) == "null optional") {
            EXPECT_FALSE((*read)[1].text);
        }
    }
    EXPECT_FALSE(ClipboardEntry::listFromJson(nlohmann::json::object()));
}

}  // namespace
