#include "IslandCore/Shelf/ShelfSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

ShelfItem item(ShelfItem::Kind kind, std::optional<std::string> text = std::nullopt,
               std::optional<std::string> path = std::nullopt) {
    static std::uint8_t counter = 0;
    ShelfItem out;
    out.id.bytes[0] = ++counter;
    out.kind = kind;
    out.title = "t";
    out.text = std::move(text);
    out.path = std::move(path);
    return out;
}

ShelfItem at(ShelfItem base, double seconds) {
    base.addedAt = Date::fromSecondsSince1970(seconds);
    return base;
}

std::vector<UUID> ids(const std::vector<ShelfItem>& items) {
    std::vector<UUID> out;
    for (const auto& i : items) out.push_back(i.id);
    return out;
}

TEST(ShelfSupportTests, LinkURL) {
    const struct {
        const char* text;
        std::optional<std::string> link;
    } cases[] = {
        {"  https://example.com/a \n", "https://example.com/a"},
        {"WWW.Example.com/x", "https://WWW.Example.com/x"},
        {"HTTP://Example.com", "HTTP://Example.com"},
        {"http://192.168.1.10:8080/", "http://192.168.1.10:8080/"},
        {"\xE2\x80\x83https://a.bc\xE2\x80\x83", "https://a.bc"},  // em spaces around
        {"example.com", std::nullopt},
        {"ftp://example.com/f", std::nullopt},
        {"mailto:someone@example.com", std::nullopt},
        {"https://localhost/x", std::nullopt},
        {"see https://example.com now", std::nullopt},
        {"https://a.bc/x\xC2\xA0y", std::nullopt},  // no-break space inside
        {"", std::nullopt},
        {" \n\t", std::nullopt},
    };
    for (const auto& c : cases) {
        auto url = ShelfSupport::linkURL(c.text);
        EXPECT_EQ(url ? std::optional<std::string>(url->absoluteString()) : std::nullopt, c.link) << c.text;
    }
}

TEST(ShelfSupportTests, DedupeKeys) {
    const auto key = [](const ShelfItem& item) { return ShelfSupport::dedupeKey(item, "/home/ann"); };
    EXPECT_EQ(key(item(ShelfItem::Kind::file, {}, "/tmp/a/../b.txt")),
              key(item(ShelfItem::Kind::image, {}, "/tmp/./b.txt/")));
    EXPECT_EQ(key(item(ShelfItem::Kind::file, {}, "~/Documents/../b.txt")),
              key(item(ShelfItem::Kind::file, {}, "/home/ann/b.txt")));
    EXPECT_EQ(key(item(ShelfItem::Kind::file, {}, "~")), key(item(ShelfItem::Kind::file, {}, "/home/ann/")));
    EXPECT_NE(key(item(ShelfItem::Kind::file, {}, "~bob/b.txt")),
              key(item(ShelfItem::Kind::file, {}, "/home/ann/b.txt")));
    EXPECT_NE(key(item(ShelfItem::Kind::file, {}, "/tmp/~/b.txt")),
              key(item(ShelfItem::Kind::file, {}, "/home/ann/b.txt")));
    EXPECT_NE(key(item(ShelfItem::Kind::text, "Hello")), key(item(ShelfItem::Kind::text, "Hello ")));
    EXPECT_NE(key(item(ShelfItem::Kind::link, "https://a.b")), key(item(ShelfItem::Kind::text, "https://a.b")));
    EXPECT_NE(key(item(ShelfItem::Kind::file)), key(item(ShelfItem::Kind::file)));

    ShelfItem one = item(ShelfItem::Kind::batch);
    one.children = std::vector<ShelfItem>{item(ShelfItem::Kind::file, {}, "/a"), item(ShelfItem::Kind::text, "x")};
    ShelfItem two = item(ShelfItem::Kind::batch);
    two.children = std::vector<ShelfItem>{item(ShelfItem::Kind::text, "x"), item(ShelfItem::Kind::file, {}, "/a")};
    EXPECT_EQ(key(one), key(two)) << "same entries in any order";
    EXPECT_EQ(key(item(ShelfItem::Kind::batch)), "batch:");
}

TEST(ShelfSupportTests, AddingMovesEntriesToTheFront) {
    const ShelfItem a = item(ShelfItem::Kind::text, "A"), b = item(ShelfItem::Kind::text, "B"),
                    a2 = item(ShelfItem::Kind::text, "A");
    const ShelfItem c = item(ShelfItem::Kind::text, "C"), a3 = item(ShelfItem::Kind::text, "A");
    const ShelfItem c2 = item(ShelfItem::Kind::text, "C");

    auto merge = ShelfSupport::adding({a, b, a2}, {c, a3, c2}, "/home/ann");
    EXPECT_EQ(ids(merge.items), ids({a, b, c, c2})) << "duplicates already on the shelf stay";
    EXPECT_EQ(ids(merge.replaced), ids({a3}));

    merge = ShelfSupport::adding({}, {c, a3}, "/home/ann");
    EXPECT_EQ(ids(merge.items), ids({c, a3}));
    EXPECT_TRUE(merge.replaced.empty());
}

TEST(ShelfSupportTests, Expiry) {
    const Date now = Date::fromSecondsSince1970(100000);
    const ShelfItem exact = at(item(ShelfItem::Kind::text, "1"), 100000 - 3600);
    const ShelfItem older = at(item(ShelfItem::Kind::text, "2"), 100000 - 3600.001);
    const ShelfItem future = at(item(ShelfItem::Kind::text, "3"), 200000);
    ShelfItem batch = at(item(ShelfItem::Kind::batch), 99990);
    batch.children = std::vector<ShelfItem>{at(item(ShelfItem::Kind::text, "old"), 0)};

    auto result = ShelfSupport::expired({exact, older, future, batch}, ShelfExpiry::oneHour, now);
    EXPECT_EQ(ids(result.kept), ids({exact, future, batch}));
    EXPECT_EQ(ids(result.removed), ids({older}));

    result = ShelfSupport::expired({older}, ShelfExpiry::off, now);
    EXPECT_EQ(result.kept.size(), 1u);
    EXPECT_TRUE(result.removed.empty());
}

TEST(ShelfSupportTests, UniqueFileName) {
    const struct {
        const char* proposed;
        std::set<std::string> existing;
        const char* expected;
    } cases[] = {
        {"a/b:c.txt", {}, "a-b-c.txt"},
        {"", {}, "Item"},
        {"x.png", {"x.png", "x 2.png"}, "x 3.png"},
        {".env", {".env"}, ".env 2"},
        {"Makefile", {"Makefile"}, "Makefile 2"},
        {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar 2.gz"},
        {"Report.pdf", {"report.pdf"}, "Report.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShelfSupport::uniqueFileName(c.proposed, c.existing), c.expected) << c.proposed;
}

TEST(ShelfSupportTests, TitleForText) {
    const std::string sixty(60, 'x');
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"\n\n  Hello world  \nmore", "Hello world"},
        {"   \nHello", "Text"},
        {sixty + "y", std::string(59, 'x') + "\xE2\x80\xA6"},
        {sixty, sixty},
        {"", "Text"},
        {"\r\n\xE2\x80\xA8\tline\xC2\x85next", "line"},
        // 61 flags of two code points each: cut by characters, not code points
        {[] {
             std::string s;
             for (int i = 0; i < 61; ++i) s += "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";
             return s;
         }(),
         [] {
             std::string s;
             for (int i = 0; i < 59; ++i) s += "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";
             return s + "\xE2\x80\xA6";
         }()},
    };
    for (const auto& c : cases) EXPECT_EQ(ShelfSupport::titleForText(c.text, 60), c.expected) << c.text;
}

TEST(ShelfSupportTests, TitleForLink) {
    const std::string longPath = "/" + std::string(60, 'p');
    const struct {
        const char* url;
        std::string expected;
    } cases[] = {
        {"https://www.example.com/", "example.com"},
        {"https://example.com/a%20b?q=1#frag", "example.com/a b"},
        {"https://docs.www.example.com", "docs.example.com"},
        {"mailto:someone@example.com", "mailto:someone@example.comsomeone@example.com"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShelfSupport::titleForLink(*URL::parse(c.url)), c.expected) << c.url;

    // host "ab.cd" (5) + path of 56 = 61 characters
    const std::string url = "https://ab.cd/" + std::string(55, 'p');
    EXPECT_EQ(ShelfSupport::titleForLink(*URL::parse(url)), "ab.cd/" + std::string(53, 'p') + "\xE2\x80\xA6");
}

}  // namespace
