#include "IslandCore/Quick/QuickSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

QuickItem item(uint8_t n, const char* title) {
    QuickItem made;
    made.id.bytes[0] = n;
    made.title = title;
    made.path = std::string("/p/") + title;
    return made;
}

TEST(QuickItem, ReadsAndWritesTheStoredForm) {
    const auto list = QuickItem::listFromJson(nlohmann::json::parse(R"([
        {"id":"5b9e4b0c-2d0f-4c7e-9e59-4a7d8c1e2f30","kind":"file","title":"Notes","bookmark":"L2hvbWU=","path":"/home","extra":1},
        {"id":"6B9E4B0C-2D0F-4C7E-9E59-4A7D8C1E2F30","kind":"link","title":"example.com","url":"https://example.com","bookmark":null,"path":null},
        {"id":"7B9E4B0C-2D0F-4C7E-9E59-4A7D8C1E2F30","kind":"file","title":"bare"}
    ])"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0].bookmark, (std::vector<uint8_t>{'/', 'h', 'o', 'm', 'e'}));
    EXPECT_EQ((*list)[1].kind, QuickItem::Kind::link);
    EXPECT_FALSE((*list)[1].bookmark);
    EXPECT_FALSE((*list)[1].path);
    EXPECT_FALSE((*list)[2].path);
    // Written back: upper-case id, absent fields left out.
    const auto written = (*list)[0].toJson();
    EXPECT_EQ(written["id"], "5B9E4B0C-2D0F-4C7E-9E59-4A7D8C1E2F30");
    EXPECT_EQ(written["bookmark"], "L2hvbWU=");
    EXPECT_FALSE((*list)[1].toJson().contains("path"));
    EXPECT_EQ(QuickItem::fromJson((*list)[1].toJson()), (*list)[1]);

    // One bad element rejects the whole list.
    const char* bad[] = {
        R"([{"id":"5B9E4B0C-2D0F-4C7E-9E59-4A7D8C1E2F30","kind":"folder","title":"x"}])",
        R"([{"id":"nope","kind":"file","title":"x"}])",
        R"([{"kind":"file","title":"x"}])",
        R"([{"id":"5B9E4B0C-2D0F-4C7E-9E59-4A7D8C1E2F30","kind":"file"}])",
        R"([{"id":"5B9E4B0C-2D0F-4C7E-9E59-4A7D8C1E2F30","kind":"file","title":"x","bookmark":"not base64!"}])",
        R"([{"id":"5B9E4B0C-2D0F-4C7E-9E59-4A7D8C1E2F30","kind":"file","title":"x","path":7}])",
        R"({"items":[]})",
    };
    for (const char* text : bad) EXPECT_FALSE(QuickItem::listFromJson(nlohmann::json::parse(text))) << text;
    EXPECT_EQ(QuickItem::listFromJson(nlohmann::json::array())->size(), 0u);
}

TEST(QuickSupport, FileTitles) {
    EXPECT_EQ(QuickSupport::fileTitle("/usr/share/applications/org.gnome.Terminal.desktop", std::string("Terminal")),
              "Terminal");
    EXPECT_EQ(QuickSupport::fileTitle("/usr/share/applications/broken.desktop", std::nullopt), "broken.desktop");
    EXPECT_EQ(QuickSupport::fileTitle("/home/me/Report.pdf", std::nullopt), "Report.pdf");
    EXPECT_EQ(QuickSupport::fileTitle("/home/me/Projects/", std::nullopt), "Projects");
    EXPECT_EQ(QuickSupport::fileTitle("/", std::nullopt), "/");
}

TEST(QuickSupport, MoveExchangesNeighboursAndClampsAtTheEnds) {
    const std::vector<QuickItem> start{item(1, "a"), item(2, "b"), item(3, "c")};
    const struct {
        int index;
        int offset;
        const char* order;
    } cases[] = {{0, -1, "abc"}, {2, 1, "abc"}, {1, 1, "acb"}, {1, -1, "bac"}, {0, 5, "cba"}};
    for (const auto& c : cases) {
        auto list = start;
        EXPECT_TRUE(QuickSupport::move(list, start[static_cast<size_t>(c.index)], c.offset));
        std::string order;
        for (const auto& i : list) order += i.title;
        EXPECT_EQ(order, c.order) << c.index << " by " << c.offset;
    }
    auto list = start;
    QuickItem changed = start[1];
    changed.title = "other";  // equal ids are not enough: the whole item must match
    EXPECT_FALSE(QuickSupport::move(list, changed, 1));
}

TEST(QuickSupport, UserDirectories) {
    const char* text =
        "# written by xdg-user-dirs-update\n"
        "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
        "XDG_PICTURES_DIR=\"/data/pics\"\n"
        "XDG_MUSIC_DIR=\"$HOME/\"\n";
    EXPECT_EQ(QuickSupport::userDirectory(text, "XDG_DESKTOP_DIR", "/home/me"),
              std::filesystem::path("/home/me/Schreibtisch"));
    EXPECT_EQ(QuickSupport::userDirectory(text, "XDG_PICTURES_DIR", "/home/me"), std::filesystem::path("/data/pics"));
    EXPECT_FALSE(QuickSupport::userDirectory(text, "XDG_MUSIC_DIR", "/home/me"));
    EXPECT_FALSE(QuickSupport::userDirectory(text, "XDG_VIDEOS_DIR", "/home/me"));
}

TEST(GridFlow, ColumnsRowsAndPlaces) {
    const QuickSupport::GridFlow grid;
    EXPECT_EQ(grid.columns(400.0), 5);
    EXPECT_EQ(grid.columns(480.0), 6);
    EXPECT_EQ(grid.columns(10.0), 1);
    EXPECT_EQ(grid.columns(std::nullopt), 5);
    // A non-finite width counts as unproposed.
    EXPECT_EQ(grid.columns(std::numeric_limits<double>::infinity()), 5);
    EXPECT_EQ(grid.columns(std::numeric_limits<double>::quiet_NaN()), 5);

    const auto seven = grid.measure(400.0, 7, 60);
    EXPECT_EQ(seven.width, 400);
    EXPECT_EQ(seven.height, 2 * 60 + 6);
    const auto none = grid.measure(250.0, 0, 60);
    EXPECT_EQ(none.width, 250);
    EXPECT_EQ(none.height, 0);
    EXPECT_EQ(grid.measure(std::nullopt, 1, 60).width, 400);

    const auto sixth = grid.place(400, 5, 60);
    EXPECT_EQ(sixth.x, 0);
    EXPECT_EQ(sixth.y, 66);
    const auto seventh = grid.place(400, 6, 60);
    EXPECT_EQ(seventh.x, 70);
    EXPECT_EQ(seventh.y, 66);
}

}  // namespace
