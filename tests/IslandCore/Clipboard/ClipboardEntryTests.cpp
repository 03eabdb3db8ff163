#include "IslandCore/Clipboard/ClipboardEntry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// The list written a piece at a time: the pieces make exactly the bytes the
// tree encoder gives (listToJson(list).dump(), with U+FFFD in place of bytes
// that are not UTF-8, as the replacing dump writes them), and a long run of
// text that needs no escape is handed over where it lies, in the entry's
// own bytes.
TEST(ClipboardEntryTests, WritingAListPieceByPieceGivesTheTreeEncodersBytes) {
    std::string controls;
    for (int c = 0; c < 0x20; ++c) controls += static_cast<char>(c);
    std::string escapesAcrossTheBuffer;  // escapes among runs long and short, past 64 KiB
    for (int i = 0; i < 40; ++i)
        escapesAcrossTheBuffer += std::string(i % 3 ? 10 : 5000, 'a' + i % 26) + (i % 2 ? "\"\\\n" : "\x01");
    std::string plainLong(100'000, 'p');
    plainLong += "tail é";

    ClipboardEntry text;
    text.id = *UUID::parse("00000000-0000-0000-0000-0000000000AB");
    text.kind = ClipboardEntry::Kind::text;
    text.copiedAt = Date::fromSecondsSince1970(1767225600.25);
    text.contentHash = "h";
    ClipboardEntry image = text;
    image.kind = ClipboardEntry::Kind::image;
    image.imageFile = "3-e16801510db89efd.png";
    image.sourceBundleID = "org.gnome.Screenshot";
    image.copiedAt = Date::fromSecondsSince1970(-12.5);
    image.isPinned = true;
    ClipboardEntry files = fullEntry();
    ClipboardEntry noFiles = fullEntry();
    noFiles.filePaths = std::vector<std::string>{};
    noFiles.copiedAt = Date::fromSecondsSince1970(1e21);

    const auto withText = [&text](std::string value) {
        ClipboardEntry entry = text;
        entry.text = std::move(value);
        return entry;
    };
    const struct {
        const char* name;
        std::vector<ClipboardEntry> list;
        bool mended;
    } cases[] = {
        {"no entries", {}, false},
        {"every kind and field", {withText("  two\nlines  "), image, files, noFiles}, false},
        {"control characters, quotes, backslash, DEL", {withText(controls + "\"\\/\x7F" + "end")}, false},
        {"characters of every length, U+2028 and U+FFFD", {withText("é € 😀 \u2028 \xEF\xBF\xBD")}, false},
        {"escapes across the buffer", {withText(escapesAcrossTheBuffer), withText("second")}, false},
        {"a long plain text", {withText(plainLong)}, false},
        {"bytes that are not UTF-8",
         {withText("Caf\xE9 \xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82"), withText("fine")},
         true},
        {"a file name that is not UTF-8",
         [&] {
             ClipboardEntry bad = fullEntry();
             bad.filePaths = std::vector<std::string>{"/tmp/ok", "/tmp/\xFF.txt"};
             return std::vector<ClipboardEntry>{bad};
         }(),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string written;
        std::vector<std::string_view> pieces;
        const bool mended = ClipboardEntry::writeList(c.list, [&](std::string_view piece) {
            written += piece;
            pieces.push_back(piece);
        });
        EXPECT_EQ(mended, c.mended);
        const auto handler =
            c.mended ? nlohmann::json::error_handler_t::replace : nlohmann::json::error_handler_t::strict;
        EXPECT_EQ(written, ClipboardEntry::listToJson(c.list).dump(-1, ' ', false, handler));
    }

    // The long run goes out as a view into the text itself.
    const std::vector<ClipboardEntry> list{withText(plainLong)};
    const std::string_view own(*list[0].text);
    bool inPlace = false;
    ClipboardEntry::writeList(list, [&](std::string_view piece) {
        inPlace |= piece.size() >= 100'000 && piece.data() >= own.data() && piece.data() < own.data() + own.size();
    });
    EXPECT_TRUE(inPlace) << "the text was copied on its way out";
}

// Copies of an entry share its text and file list; a value assigned makes
// a new one, and comparison is by value.
TEST(ClipboardEntryTests, CopiesShareTheTextAndTheFileList) {
    ClipboardEntry entry = fullEntry();
    entry.text = std::string(1000, 't');
    const ClipboardEntry copy = entry;
    EXPECT_EQ(copy.text.get(), entry.text.get());
    EXPECT_EQ(copy.filePaths.get(), entry.filePaths.get());
    ClipboardEntry equal = entry;
    equal.text = std::string(1000, 't');
    EXPECT_NE(equal.text.get(), entry.text.get());
    EXPECT_EQ(equal, entry);
    equal.text = std::nullopt;
    EXPECT_NE(equal, entry);
    EXPECT_EQ(equal.text, std::nullopt);
    EXPECT_EQ(entry.text, std::string(1000, 't'));
    EXPECT_EQ(entry.filePaths, (std::vector<std::string>{"/tmp/a b.txt", "/tmp/ü.png"}));
}

}  // namespace
