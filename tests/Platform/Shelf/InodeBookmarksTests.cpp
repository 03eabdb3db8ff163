#include "Platform/Linux/InodeBookmarks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

fs::path temporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "bookmarks-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

class InodeBookmarksTests : public ::testing::Test {
protected:
    InodeBookmarksTests() {
        fs::create_directories(folder);
        fs::create_directories(trash);
    }
    ~InodeBookmarksTests() override { fs::remove_all(root); }
    fs::path write(const char* name, const char* text) {
        std::ofstream(folder / name) << text;
        return folder / name;
    }

    fs::path root = temporaryFolder();
    fs::path folder = root / "Documents";
    fs::path trash = root / "Trash" / "files";
    InodeBookmarks bookmarks{{trash}};
};

TEST_F(InodeBookmarksTests, ResolvesWhileThePathExistsAndTellsWhenTheFileWasReplaced) {
    const fs::path file = write("a.txt", "one");
    const auto bookmark = bookmarks.make(file);
    ASSERT_TRUE(bookmark);
    auto resolved = bookmarks.resolve(*bookmark);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->path, file);
    EXPECT_FALSE(resolved->stale);

    // Replaced in place, as an editor's atomic save does: same path, new inode.
    const fs::path replacement = write("a.txt.new", "two");
    fs::rename(replacement, file);
    resolved = bookmarks.resolve(*bookmark);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->path, file);
    EXPECT_TRUE(resolved->stale) << "the caller renews it";
    const auto renewed = bookmarks.make(resolved->path);
    ASSERT_TRUE(renewed);
    EXPECT_NE(*renewed, *bookmark);
    EXPECT_FALSE(bookmarks.resolve(*renewed)->stale);

    fs::remove(file);
    EXPECT_FALSE(bookmarks.resolve(*renewed)) << "a deleted file does not resolve";
    EXPECT_EQ(bookmarks.recordedPath(*renewed), file) << "but the bookmark still names where it was";
    EXPECT_EQ(bookmarks.recordedPath(*bookmark), file);
}

TEST_F(InodeBookmarksTests, FindsAFileRenamedInItsFolderOrMovedToTheTrash) {
    const fs::path file = write("Report.pdf", "report");
    const auto bookmark = *bookmarks.make(file);
    write("Other.pdf", "other");

    fs::rename(file, folder / "Report final.pdf");
    // Links to the file are not the file.
    for (int i = 0; i < 20; ++i)
        fs::create_symlink("Report final.pdf", folder / ("Link " + std::to_string(i) + ".pdf"));
    auto resolved = bookmarks.resolve(bookmark);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->path, folder / "Report final.pdf");
    EXPECT_TRUE(resolved->stale) << "the caller makes a bookmark of the new place";

    fs::rename(folder / "Report final.pdf", trash / "Report final.2.pdf");
    resolved = bookmarks.resolve(bookmark);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->path, trash / "Report final.2.pdf");
    EXPECT_TRUE(resolved->stale);

    // Anywhere else it is not found.
    fs::create_directories(root / "Elsewhere");
    fs::rename(trash / "Report final.2.pdf", root / "Elsewhere" / "Report.pdf");
    EXPECT_FALSE(bookmarks.resolve(bookmark));
}

TEST_F(InodeBookmarksTests, RefusesWhatItCannotRead) {
    EXPECT_FALSE(bookmarks.make(folder / "missing"));
    const fs::path file = write("b.txt", "b");
    auto bookmark = *bookmarks.make(file);
    EXPECT_TRUE(bookmarks.resolve(*bookmarks.make(folder)));
    for (Bookmarks::Data bad : {Bookmarks::Data{}, Bookmarks::Data{'K', 'V', 'B', 'M'},
                                [&] {
                                    auto b = bookmark;
                                    b[4] = 2;
                                    return b;
                                }(),
                                [&] {
                                    auto b = bookmark;
                                    b[0] = 'X';
                                    return b;
                                }(),
                                [&] {
                                    auto b = bookmark;
                                    b[21] = 'r';
                                    return b;
                                }()}) {
        EXPECT_FALSE(bookmarks.resolve(bad));
        EXPECT_FALSE(bookmarks.recordedPath(bad));
    }
}

}  // namespace
