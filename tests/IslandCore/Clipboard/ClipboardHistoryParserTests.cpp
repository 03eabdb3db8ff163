// The entry-at-a-time decoder of clipboard.json against the tree decoder
// (ClipboardEntry::listFromJson of the parsed file) on the same bytes: the
// same entries, or a refusal where that gives none.

#include "IslandCore/Clipboard/ClipboardHistoryParser.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace {

using Entries = std::optional<std::vector<ClipboardEntry>>;

Entries streamed(const std::string& text) {
    ClipboardHistoryParser parser;
    if (!nlohmann::json::sax_parse(text, &parser)) return std::nullopt;
    EXPECT_TRUE(parser.isComplete());
    return parser.takeEntries();
}

Entries fromTree(const std::string& text) {
    const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return std::nullopt;
    return ClipboardEntry::listFromJson(json);
}

const std::string kText = R"({"id":"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9","kind":"text","copiedAt":1767225600.25,)"
                          R"("text":"caf\u00e9 \ud83d\ude00\n\"quoted\"","isPinned":true,"contentHash":"h1"})";
const std::string kFiles =
    R"({"id":"00000000-0000-0000-0000-0000000000AB","kind":"files","copiedAt":1767225600,)"
    R"("filePaths":["/tmp/a b.txt","/tmp/ü.png"],"sourceBundleID":"org.gnome.Nautilus","isPinned":false,)"
    R"("contentHash":"h2"})";
// Nulls for absent fields, unknown keys with nested values, a repeated key
// (the last one holds) and an integer time too large for int64.
const std::string kOdd =
    R"({"id":"00000000-0000-0000-0000-0000000000CD","kind":"image","copiedAt":18446744073709551615,)"
    R"("text":null,"filePaths":null,"imageFile":"1-0123456789abcdef.png","sourceBundleID":null,)"
    R"("extra":{"deep":[1,[2,{"x":null}],true],"more":[]},"isPinned":true,"isPinned":false,"contentHash":"h3"})";

TEST(ClipboardHistoryParserTests, GivesWhatTheTreeDecoderGivesForTheSameFile) {
    struct Case {
        const char* name;
        std::string text;
        bool history;
    };
    const std::vector<Case> cases{
        {"empty history", "[]", true},
        {"entries of every kind", "[" + kText + "," + kFiles + "," + kOdd + "]", true},
        {"white space around", " \n[ " + kText + " ]\t\n", true},
        {"top level an object", kText, false},
        {"top level a number", "5", false},
        {"an element that is no object", "[" + kText + ",7]", false},
        {"an element that is an array", "[[" + kText + "]]", false},
        {"an element that is null", "[null]", false},
        {"an unknown kind",
         R"([{"id":"00000000-0000-0000-0000-000000000001","kind":"video","copiedAt":1,)"
         R"("isPinned":false,"contentHash":"x"}])",
         false},
        {"a bad entry after good ones", "[" + kText + "," + kFiles + R"(,{"id":"no"}])", false},
        {"text of the wrong type",
         R"([{"id":"00000000-0000-0000-0000-000000000001","kind":"text","copiedAt":1,)"
         R"("text":5,"isPinned":false,"contentHash":"x"}])",
         false},
        {"cut short", "[" + kText + "," + kFiles.substr(0, 40), false},
        {"garbage after the array", "[" + kText + "]x", false},
        {"a second value after the array", "[][]", false},
        {"invalid UTF-8 in a string", "[{\"id\":\"\xff\"}]", false},
        {"not JSON", "clipboard", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Entries expected = fromTree(c.text);
        ASSERT_EQ(expected.has_value(), c.history) << "the case itself";
        const Entries got = streamed(c.text);
        ASSERT_EQ(got.has_value(), c.history);
        if (got) {
            EXPECT_EQ(*got, *expected);
        }
    }
}

}  // namespace
