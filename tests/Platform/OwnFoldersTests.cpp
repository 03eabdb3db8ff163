// Which destinations of a file the user saves lie in Korvid's own folders:
// the folders and the destination's folder as they are on disk, the file
// name as given.

#include "Platform/OwnFolders.h"

#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(OwnFolders, RefuseEveryDestinationInKorvidsFoldersAsTheyAreOnDisk) {
    TempFolder home("own-folders");
    const fs::path support = home / ".local/share/Korvid";
    const fs::path settings = home / ".config/Korvid";
    TempFolder::write(support / "Korvid.lock", "1234 5678\n");
    TempFolder::write(support / "notes.json", "[]");
    TempFolder::write(support / "Shelf" / "pasted.png", "png");
    TempFolder::write(settings / "defaults.json", "{}");
    TempFolder::write(home / ".local/share/Korvid2" / "notes.json", "[]");
    fs::create_directories(home / "Documents");
    fs::create_symlink(support, home / "Documents" / "linked");
    fs::create_symlink(support / "notes.json", home / "Documents" / "pointer.json");
    // The support folder as named through a symlink: the real folder is held all the same.
    fs::create_symlink(home / ".local", home / "local-link");
    OwnFolders::set({home / "local-link/share/Korvid", settings});

    const struct {
        const char* what;
        fs::path destination;
        bool held;
    } cases[] = {
        {"the lock file", support / "Korvid.lock", true},
        {"a store", support / "notes.json", true},
        {"a store not written yet", support / "clipboard.json", true},
        {"a file in a store's folder", support / "Shelf" / "pasted.png", true},
        {"a file in a folder not made yet", support / "Later" / "file.md", true},
        {"the support folder itself", support, true},
        {"the support folder with a trailing slash", support / "", true},
        {"the settings file", settings / "defaults.json", true},
        {"the settings folder", settings, true},
        {"a path through \"..\" into it", home / "Documents" / ".." / ".local/share/Korvid" / "Korvid.lock", true},
        {"a symlinked folder that leads into it", home / "Documents" / "linked" / "Korvid.lock", true},
        {"a relative path that resolves into it", fs::relative(support / "Korvid.lock", fs::current_path()), true},
        {"a sibling whose name starts the same", home / ".local/share/Korvid2" / "notes.json", false},
        {"the folder holding the support folder", home / ".local/share" / "notes.json", false},
        {"a symlink elsewhere pointing at a store (replaced itself)", home / "Documents" / "pointer.json", false},
        {"home", home / "export.md", false},
        {"documents", home / "Documents" / "Shopping list.md", false},
        {"the config folder beside Korvid's", home / ".config" / "defaults.json", false},
        {"nothing", fs::path(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(OwnFolders::holds(c.destination), c.held) << c.what << ": " << c.destination;

    OwnFolders::set({});
    EXPECT_FALSE(OwnFolders::holds(support / "Korvid.lock")) << "no folders named, none held";
}

}  // namespace
