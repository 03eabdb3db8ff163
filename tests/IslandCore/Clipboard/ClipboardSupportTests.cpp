#include "IslandCore/Clipboard/ClipboardSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(ClipboardSupportTests, PreviewIsOneLineOfAtMostTheLimitInCharacters) {
    struct Case {
        const char* text;
        int64_t limit;
        const char* expected;
    };
    const Case cases[] = {
        {"  a\n\n\tb  ", 10, "a b"},
        {"abcdef", 4, "abc\u2026"},
        {"abcdef", 6, "abcdef"},
        {"abcdef", 7, "abcdef"},
        {"", 5, ""},
        {" \n\t\u00A0\u2028 ", 5, ""},
        {"a\r\nb\u3000c\u2029d", 20, "a b c d"},
        {"abc", 1, "\u2026"},
        {"abc", 0, "\u2026"},
        {"a", 1, "a"},
        // Characters, not bytes or code points: a flag, a family and an accented
        // letter each count one and are never cut in half.
        {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7x", 2, "\U0001F1E9\U0001F1EA\u2026"},
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467ab", 2, "\U0001F468\u200D\U0001F469\u200D\U0001F467\u2026"},
        {"e\u0301e\u0301e\u0301", 3, "e\u0301e\u0301e\u0301"},
        {"e\u0301e\u0301e\u0301e\u0301", 3, "e\u0301e\u0301\u2026"},
        {"\u00E9\u00E9\u00E9", 2, "\u00E9\u2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.limit));
        EXPECT_EQ(ClipboardSupport::preview(c.text, c.limit), c.expected);
    }
}

// Long texts, where the preview looks only at their start: what it shows
// is what the whole line's first characters are, also where characters are
// many bytes long, where a run of white space is longer than the start, and
// where the start ends inside a character.
TEST(ClipboardSupportTests, PreviewOfALongTextIsTheStartOfItsWholeLine) {
    const auto repeated = [](std::string_view piece, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += piece;
        return out;
    };
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    const std::string flag = "\U0001F1E9\U0001F1EA";
    const struct {
        const char* name;
        std::string text;
        int64_t limit;
        std::string expected;
    } cases[] = {
        {"a million letters", std::string(1'000'000, 'x'), 160, std::string(159, 'x') + "\u2026"},
        {"one letter with 500 accents first", "e" + repeated("\u0301", 500) + "xyz", 2,
         "e" + repeated("\u0301", 500) + "\u2026"},
        {"a letter with 500 accents in all", "e" + repeated("\u0301", 500), 1, "e" + repeated("\u0301", 500)},
        {"families", repeated(family, 100), 30, repeated(family, 29) + "\u2026"},
        {"flags, the start ending between a flag's two halves", "abcd" + repeated(flag, 100), 30,
         "abcd" + repeated(flag, 25) + "\u2026"},
        {"white space longer than the start",
         repeated(" \n\t", 2000) + "ab" + repeated(" \u3000", 2000) + "cd" + std::string(1000, 'e'), 5, "ab c\u2026"},
        {"white space longer than the start, and little after it",
         repeated("\n", 5000) + "ab  cd" + repeated(" ", 5000), 40, "ab cd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClipboardSupport::preview(c.text, c.limit), c.expected);
    }
}

TEST(ClipboardSupportTests, PreviewKeepsInvalidBytesWithoutReadingPastThem) {
    const std::string text = std::string("ab\xFF") + "  cd";
    EXPECT_EQ(ClipboardSupport::preview(text, 10), "ab\xFF cd");
    EXPECT_EQ(ClipboardSupport::preview(text, 3), "ab\u2026");
}

TEST(ClipboardSupportTests, ContentKeysUseTheirOwnStartingValue) {
    EXPECT_EQ(ClipboardSupport::hash(std::vector<std::string>{"abc"}), "bc591eba50b5fa06");
    EXPECT_EQ(ClipboardSupport::hash(std::vector<std::string>{}), "14650fb0739d0383");
    EXPECT_EQ(ClipboardSupport::hashData("abc"), "3-e16801510db89efd");
    EXPECT_EQ(ClipboardSupport::hash(std::vector<std::string>{"hello"}), "b7cbf8cf7d4d67da");
    EXPECT_EQ(ClipboardSupport::hashData("hello"), "5-005a0d15131ec7a1");
    EXPECT_EQ(ClipboardSupport::hashData(""), "0-14650fb0739d0383");
    // The separator keeps ["ab", "c"] apart from ["a", "bc"].
    EXPECT_NE(ClipboardSupport::hash(std::vector<std::string>{"ab", "c"}),
              ClipboardSupport::hash(std::vector<std::string>{"a", "bc"}));
}

TEST(ClipboardSupportTests, LargeDataIsSampledWithAStrideAndKeyedByItsSize) {
    // 131072 bytes: stride 2, so a change at an odd offset is not seen, one at
    // an even offset is, and one more byte changes the key through its count.
    std::string data(131072, 'x');
    const std::string key = ClipboardSupport::hashData(data);
    EXPECT_EQ(key.substr(0, 7), "131072-");
    std::string odd = data;
    odd[1001] = 'y';
    EXPECT_EQ(ClipboardSupport::hashData(odd), key);
    std::string even = data;
    even[1000] = 'y';
    EXPECT_NE(ClipboardSupport::hashData(even), key);
    const std::string longer = data + "x";
    EXPECT_EQ(ClipboardSupport::hashData(longer).substr(0, 7), "131073-");
    // Below 64 KiB every byte counts.
    std::string small(65535, 'x');
    const std::string smallKey = ClipboardSupport::hashData(small);
    small[65533] = 'y';
    EXPECT_NE(ClipboardSupport::hashData(small), smallKey);
}

}  // namespace

namespace {

ClipboardEntry entry(const std::string& name, bool pinned = false,
                     std::optional<std::string> imageFile = std::nullopt) {
    ClipboardEntry e;
    const size_t h = std::hash<std::string>{}(name);
    for (size_t i = 0; i < sizeof h; ++i) e.id.bytes[i] = static_cast<uint8_t>(h >> (8 * i));
    e.text = name;
    e.contentHash = "key-" + name;
    e.isPinned = pinned;
    e.imageFile = imageFile;
    if (imageFile) e.kind = ClipboardEntry::Kind::image;
    return e;
}

std::string names(const std::vector<ClipboardEntry>& list) {
    std::string out;
    for (const auto& e : list) out += (out.empty() ? "" : " ") + e.text.value_or("?") + (e.isPinned ? "*" : "");
    return out;
}

std::vector<ClipboardEntry> listOf(const std::string& spec) {
    // "a b* c": a, pinned b, c.
    std::vector<ClipboardEntry> out;
    size_t start = 0;
    while (start < spec.size()) {
        size_t end = spec.find(' ', start);
        if (end == std::string::npos) end = spec.size();
        std::string name = spec.substr(start, end - start);
        const bool pinned = !name.empty() && name.back() == '*';
        if (pinned) name.pop_back();
        if (!name.empty()) out.push_back(entry(name, pinned));
        start = end + 1;
    }
    return out;
}

TEST(ClipboardSupportTests, InsertingDeduplicatesKeepsPinsAndEvictsTheOldestUnpinned) {
    struct Case {
        const char* list;
        const char* added;
        int64_t limit;
        const char* expected;
        const char* evicted;
    };
    const Case cases[] = {
        {"a b c", "d", 5, "d a b c", ""},
        {"a b c", "d", 3, "d a b", "c"},
        {"a b c", "b", 3, "b a c", ""},  // a duplicate moves to the top
        {"a b* c", "b", 3, "b* a c", ""},  // and keeps its pin
        {"p1* p2* p3* p4* p5* x y z", "n", 3, "n p1* p2* p3* p4* p5* x y", "z"},
        {"a b c", "d", 0, "d", "c b a"},
        {"a b c", "d", -5, "d", "c b a"},
        {"a* b* c", "d", 0, "d a* b*", "c"},
        {"a* b* c*", "d", 1, "d a* b* c*", ""},
        {"a b* c d", "e", 2, "e a b*", "d c"},  // evictions skip pinned entries, newest-to-oldest order kept
        {"", "a", 200, "a", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " + " + c.added + " / " + std::to_string(c.limit));
        auto result = ClipboardSupport::inserting(entry(c.added), listOf(c.list), c.limit);
        EXPECT_EQ(names(result.list), c.expected);
        EXPECT_EQ(names(result.evicted), c.evicted);
    }
}

TEST(ClipboardSupportTests, ReplacingAnImageEntryEvictsItOnlyWhenItsFileDiffers) {
    auto old = entry("pic", true, "3-abc.png");
    auto same = entry("pic", false, "3-abc.png");
    auto result = ClipboardSupport::inserting(same, {entry("a"), old}, 200);
    EXPECT_EQ(names(result.list), "pic* a");
    EXPECT_TRUE(result.evicted.empty());

    auto different = entry("pic", false, "4-def.png");
    result = ClipboardSupport::inserting(different, {old}, 200);
    ASSERT_EQ(result.evicted.size(), 1u);
    EXPECT_EQ(result.evicted[0].imageFile, "3-abc.png");

    auto textWithSameKey = entry("pic");
    result = ClipboardSupport::inserting(textWithSameKey, {old}, 200);
    EXPECT_EQ(result.evicted.size(), 1u);
    // The new entry's own fields win, apart from the pin.
    EXPECT_EQ(result.list[0].imageFile, std::nullopt);
    EXPECT_TRUE(result.list[0].isPinned);
}

TEST(ClipboardSupportTests, SearchIgnoresCaseAndAccentsAndListsPinnedFirst) {
    auto resume = entry("Résumé.pdf");
    ClipboardEntry files;
    files.kind = ClipboardEntry::Kind::files;
    files.filePaths = std::vector<std::string>{"/home/u/Documents/RESUME.txt", "/home/resume-folder/other.txt"};
    files.contentHash = "files";
    files.isPinned = true;
    ClipboardEntry image;
    image.kind = ClipboardEntry::Kind::image;
    image.imageFile = "resume.png";
    image.sourceBundleID = "resume";
    image.contentHash = "resume";
    auto lines = entry("one\ntwo");
    auto plain = entry("plain");
    const std::vector<ClipboardEntry> list{resume, image, lines, files, plain};

    struct Case {
        const char* query;
        std::vector<size_t> expected;  // indices into list
    };
    const Case cases[] = {
        {"resume", {3, 0}},
        {"  RÉSUMÉ\t", {3, 0}},
        {"   ", {3, 0, 1, 2, 4}},
        {"", {3, 0, 1, 2, 4}},
        {"\n", {2}},
        {"folder", {}},  // only the last path component is searched
        {"other", {3}},
        {"plain", {4}},
        {"zzz", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto found = ClipboardSupport::search(list, c.query);
        std::vector<ClipboardEntry> expected;
        for (size_t i : c.expected) expected.push_back(list[i]);
        EXPECT_EQ(found, expected);
    }
}

TEST(ClipboardSupportTests, SearchIndexRefoldsAnEntryWhoseContentChanged) {
    ClipboardSearchIndex index;
    auto e = entry("alpha");
    EXPECT_EQ(index.search({e}, "alp"), std::vector<size_t>{0});
    e.text = "beta";
    e.contentHash = "key-beta";
    EXPECT_EQ(index.search({e}, "alp"), std::vector<size_t>{});
    EXPECT_EQ(index.search({e}, "BET"), std::vector<size_t>{0});
}

TEST(ClipboardSupportTests, SearchIndexFoldsOnlyNewOrChangedEntriesInSlicesAndForgetsTheOthers) {
    ClipboardSearchIndex index;
    auto list = listOf("alpha beta gamma");
    // Slices: one entry at least, then as many as the budget allows.
    EXPECT_FALSE(index.foldMissing(list, 1));
    EXPECT_EQ(index.foldCount(), 1);
    EXPECT_TRUE(index.foldMissing(list, 1000));
    EXPECT_EQ(index.foldCount(), 3);
    EXPECT_TRUE(index.foldMissing(list, 1));
    EXPECT_EQ(index.foldCount(), 3);

    // An edit keeps the id under a new content key: forgotten, folded again, the old text is gone.
    list[1].text = "delta";
    list[1].contentHash = "key-delta";
    index.forgetAllBut(list);
    EXPECT_EQ(index.size(), 2u);
    EXPECT_TRUE(index.foldMissing(list, 0));
    EXPECT_EQ(index.foldCount(), 4);
    EXPECT_EQ(index.search(list, "beta"), std::vector<size_t>{});
    EXPECT_EQ(index.search(list, "DELTA"), std::vector<size_t>{1});

    // Pins and moves fold nothing; removals are forgotten.
    list[2].isPinned = true;
    std::rotate(list.begin(), list.begin() + 1, list.end());  // delta gamma* alpha
    index.forgetAllBut(list);
    EXPECT_TRUE(index.foldMissing(list, 0));
    EXPECT_EQ(index.search(list, ""), (std::vector<size_t>{1, 0, 2}));
    list.pop_back();
    index.forgetAllBut(list);
    EXPECT_EQ(index.size(), 2u);
    EXPECT_EQ(index.search(list, "a"), (std::vector<size_t>{1, 0}));
    EXPECT_EQ(index.foldCount(), 4);

    // An entry not folded yet is folded when a search meets it, and only then.
    list.push_back(entry("epsilon"));
    EXPECT_EQ(index.search(list, "EPS"), std::vector<size_t>{2});
    EXPECT_EQ(index.foldCount(), 5);
    EXPECT_TRUE(index.foldMissing(list, 0));
    EXPECT_EQ(index.foldCount(), 5);
}

// Slices go on where the last one stopped, and start over once the list changed.
TEST(ClipboardSupportTests, SearchIndexSlicesGoOnWhereTheyStoppedAndStartOverForANewList) {
    ClipboardSearchIndex index;
    auto list = listOf("alpha beta gamma delta");
    EXPECT_FALSE(index.foldMissing(list, 1));
    EXPECT_FALSE(index.foldMissing(list, 1));
    EXPECT_EQ(index.foldCount(), 2);

    // Copies arrive at the front while the index is half done: every entry is folded once.
    list.insert(list.begin(), entry("epsilon"));
    index.forgetAllBut(list);
    while (!index.foldMissing(list, 1)) {
    }
    EXPECT_EQ(index.foldCount(), 5);
    EXPECT_EQ(index.size(), 5u);
    list.insert(list.begin(), entry("zeta"));
    index.forgetAllBut(list);
    EXPECT_TRUE(index.foldMissing(list, 0));
    EXPECT_EQ(index.size(), 6u);
    EXPECT_EQ(index.foldCount(), 6);
    EXPECT_EQ(index.search(list, "ZETA"), std::vector<size_t>{0});
    EXPECT_EQ(index.foldCount(), 6);
}

TEST(ClipboardSupportTests, ShouldIgnoreMarkedContentAndExcludedApplicationsExactly) {
    const std::set<std::string> excluded{"org.keepassxc.KeePassXC"};
    struct Case {
        std::vector<std::string> types;
        std::optional<std::string> source;
        bool ignored;
    };
    const Case cases[] = {
        {{"public.utf8-plain-text", "org.nspasteboard.ConcealedType"}, "firefox", true},
        {{"public.utf8-plain-text", ClipboardSupport::kClipboardManagerTransientType}, std::nullopt, true},
        {{"Pasteboard generator type"}, std::nullopt, true},
        {{"org.nspasteboard.concealedtype"}, std::nullopt, false},
        {{"public.utf8-plain-text"}, "org.keepassxc.KeePassXC", true},
        {{"public.utf8-plain-text"}, "org.keepassxc.keepassxc", false},
        {{"public.utf8-plain-text"}, std::nullopt, false},
        {{}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.types.empty() ? std::string("-") : c.types.back());
        EXPECT_EQ(ClipboardSupport::shouldIgnore(c.types, c.source, excluded), c.ignored);
    }
    EXPECT_EQ(ClipboardSupport::ignoredTypes().size(), 8u);
    const auto& defaults = ClipboardSupport::defaultExcludedApps();
    ASSERT_GE(defaults.size(), 6u);
    EXPECT_EQ(defaults[0], "com.apple.keychainaccess");
    EXPECT_EQ(defaults[5], "org.keepassxc.keepassxc");
}

}  // namespace
