#include "IslandCore/Shelf/ShelfExpiry.h"
#include "IslandCore/Shelf/ShelfItem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

const char* kID = "4f1c2a3b-0d9e-4c8f-a1b2-c3d4e5f60718";

json fileObject(const char* path) {
    return json{{"id", kID},    {"kind", "file"}, {"addedAt", 1700000000.5},
                {"title", "a"}, {"path", path},   {"ownedCopy", false}};
}

ShelfItem make(ShelfItem::Kind kind, std::optional<std::string> path = std::nullopt) {
    ShelfItem item;
    item.kind = kind;
    item.title = "t";
    item.path = std::move(path);
    return item;
}

TEST(ShelfItemTests, ReadsAndWritesTheShelfFileForm) {
    auto item = ShelfItem::fromJson(fileObject("/tmp/a"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->addedAt.secondsSince1970, 1700000000.5);

    EXPECT_EQ(
        item->toJson().dump(),
        R"({"id":"4F1C2A3B-0D9E-4C8F-A1B2-C3D4E5F60718","kind":"file","addedAt":1700000000.5,"title":"a","path":"/tmp/a","ownedCopy":false})")
        << "ids are written upper-case, the time stays a number, keys come in field order";

    item->bookmark = std::vector<std::uint8_t>{0, 1, 2, 250};
    item->kind = ShelfItem::Kind::batch;
    item->children = std::vector<ShelfItem>{make(ShelfItem::Kind::text)};
    auto again = ShelfItem::fromJson(json::parse(item->toJson().dump()));
    EXPECT_EQ(again, item) << "every field survives a round trip, children and bookmark bytes included";
}

TEST(ShelfItemTests, OptionalKeysMayBeMissingOrNull) {
    json batch = {{"id", kID},          {"kind", "batch"}, {"addedAt", 1}, {"title", "2 items"},
                  {"ownedCopy", false}, {"text", nullptr}, {"extra", 7}};
    auto item = ShelfItem::fromJson(batch);
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->children);
    EXPECT_FALSE(item->text);
    EXPECT_TRUE(item->leaves().empty());
    EXPECT_TRUE(item->filePaths().empty());
    const auto written = item->toJson();
    EXPECT_FALSE(written.contains("children"));
    EXPECT_FALSE(written.contains("text"));
}

TEST(ShelfItemTests, AnyBadItemFailsTheWholeList) {
    auto withChild = [](json child) {
        json batch = {{"id", kID},    {"kind", "batch"},    {"addedAt", 1},
                      {"title", "x"}, {"ownedCopy", false}, {"children", json::array({fileObject("/a"), child})}};
        return json::array({fileObject("/b"), batch});
    };
    auto broken = [](const char* key, json value) {
        json o = fileObject("/a");
        if (value.is_discarded())
            o.erase(key);
        else
            o[key] = value;
        return o;
    };
    const struct {
        const char* name;
        json list;
    } cases[] = {
        {"child of kind folder", withChild(broken("kind", "folder"))},
        {"top-level object", json::object({{"items", json::array()}})},
        {"missing id", withChild(broken("id", json(json::value_t::discarded)))},
        {"missing ownedCopy", withChild(broken("ownedCopy", json(json::value_t::discarded)))},
        {"addedAt as a string", withChild(broken("addedAt", "1700000000"))},
        {"ownedCopy as a number", withChild(broken("ownedCopy", 0))},
        {"id not a UUID", withChild(broken("id", "4f1c2a3b0d9e4c8fa1b2c3d4e5f60718"))},
        {"bookmark not Base64", withChild(broken("bookmark", "abc"))},
        {"path as a number", withChild(broken("path", 3))},
        {"children not an array", withChild(broken("children", "x"))},
    };
    ASSERT_TRUE(ShelfItem::listFromJson(withChild(fileObject("/c"))));
    for (const auto& c : cases) EXPECT_FALSE(ShelfItem::listFromJson(c.list)) << c.name;
}

TEST(ShelfItemTests, LeavesAndFilePathsFollowTheBatch) {
    ShelfItem batch = make(ShelfItem::Kind::batch);
    ShelfItem inner = make(ShelfItem::Kind::batch);
    inner.children = std::vector<ShelfItem>{make(ShelfItem::Kind::file, "/inner")};
    batch.children = std::vector<ShelfItem>{make(ShelfItem::Kind::text), make(ShelfItem::Kind::image, "/img.png"),
                                            make(ShelfItem::Kind::file, "/f.txt"), make(ShelfItem::Kind::image), inner};
    EXPECT_EQ(batch.leaves().size(), 5u);
    EXPECT_EQ(batch.filePaths(), (std::vector<std::string>{"/img.png", "/f.txt", "/inner"}));

    ShelfItem link = make(ShelfItem::Kind::link);
    link.text = "https://a.b";
    EXPECT_EQ(link.leaves(), std::vector<ShelfItem>{link});
    EXPECT_TRUE(link.filePaths().empty());
}

TEST(ShelfItemTests, ExpiryIntervals) {
    EXPECT_EQ(interval(ShelfExpiry::off), std::nullopt);
    EXPECT_EQ(interval(ShelfExpiry::oneHour), 3600.0);
    EXPECT_EQ(interval(ShelfExpiry::oneWeek), 604800.0);
}

}  // namespace
