#include "IslandCore/Foundation/DesktopEntry.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopEntryTest, ReadsTheFieldsOfTheMainGroupOnly) {
    const char* text =
        "# a comment\r\n"
        "[Desktop Entry]\r\n"
        "Type=Application\r\n"
        "Name[de]=VLC-Medienspieler\r\n"
        "Name = VLC media player\r\n"
        "Name=Second name is ignored\r\n"
        "Icon=vlc\r\n"
        "Exec=/usr/bin/vlc --started-from-file %U\r\n"
        "StartupWMClass=vlc\r\n"
        "\r\n"
        "[Desktop Action play-dvd]\r\n"
        "Name=Play DVD\r\n"
        "Icon=dvd\r\n";
    auto entry = DesktopEntry::parse(text);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "VLC media player");
    EXPECT_EQ(entry->icon, "vlc");
    EXPECT_EQ(entry->exec, "/usr/bin/vlc --started-from-file %U");
    EXPECT_EQ(entry->startupWMClass, "vlc");
    EXPECT_TRUE(entry->id.empty());
}

TEST(DesktopEntryTest, EscapesAndMissingGroups) {
    struct Case {
        const char* text;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"[Desktop Entry]\nName=Tab\\there\\sand\\\\back\\q", "Tab\there and\\back\\q"},
        {"[Desktop Entry]\nIcon=x", ""},  // the group without a name
        {"[Desktop Action x]\nName=Only an action", std::nullopt},
        {"Name=Outside any group", std::nullopt},
        {"", std::nullopt},
        {"[Desktop Entry]\nName=Trailing\\", "Trailing\\"},
    };
    for (const auto& c : cases) {
        auto entry = DesktopEntry::parse(c.text);
        ASSERT_EQ(entry.has_value(), c.name.has_value()) << c.text;
        if (entry) {
            EXPECT_EQ(entry->name, *c.name) << c.text;
        }
    }
}

TEST(DesktopEntryTest, AnEntryInAnotherEncodingGivesValidText) {
    auto entry = DesktopEntry::parse(
        "[Desktop Entry]\nName=Lecteur multim\xE9"
        "dia\nStartupWMClass=caf\xC3\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name,
              "Lecteur multim\xEF\xBF\xBD"
              "dia");
    EXPECT_EQ(entry->startupWMClass, "caf\xEF\xBF\xBD");
}

TEST(DesktopEntryTest, AnIDNeverLeavesTheApplicationsFolder) {
    for (const char* good : {"firefox", "org.videolan.VLC", "..", "a b"})
        EXPECT_TRUE(DesktopEntry::isValidID(good)) << good;
    for (std::string bad : {std::string(), std::string("../../etc/x"), std::string("kde4/okular"),
                            std::string("a\0b", 3), std::string(241, 'a')})
        EXPECT_FALSE(DesktopEntry::isValidID(bad)) << bad;
}

}  // namespace
