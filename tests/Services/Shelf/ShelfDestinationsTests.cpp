#include "ShelfTestSupport.h"
#include "Platform/Linux/InodeBookmarks.h"
#include "tests/Platform/Shelf/ShelfFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using namespace ShelfTesting;

// For the messages of failed comparisons.
static void PrintTo(const ShelfService::PinnedFolder& pinned, std::ostream* out) {
    *out << pinned.folder << (pinned.missing ? " (missing)" : "");
}

namespace {

class ShelfDestinationsTests : public ::testing::Test {
protected:
    // Sends and waits for the toast; returns what the completion reported.
    std::vector<fs::path> sendAndWait(const std::vector<fs::path>& files, const fs::path& folder) {
        std::optional<std::vector<fs::path>> copied;
        fixture.service().send(files, folder, [&](std::vector<fs::path> done) { copied = std::move(done); });
        EXPECT_TRUE(fixture.settle([&] { return copied.has_value(); }));
        return copied.value_or(std::vector<fs::path>{});
    }

    ShelfFixture fixture;
};

TEST_F(ShelfDestinationsTests, CopiesGetNamesThatAreFreeInTheFolder) {
    const fs::path dest = fixture.files / "Dest";
    writeFile(dest / "a.txt", "old");
    const fs::path first = writeFile(fixture.files / "one" / "a.txt", "1");
    const fs::path second = writeFile(fixture.files / "two" / "a.txt", "2");
    writeFile(fixture.files / "Folder" / "inner.txt");
    fs::create_symlink("inner.txt", fixture.files / "Folder" / "link.txt");

    EXPECT_EQ(sendAndWait({first, second, fixture.files / "Folder"}, dest).size(), 3u);
    EXPECT_EQ(names(dest), (std::vector<std::string>{"Folder", "a 2.txt", "a 3.txt", "a.txt"}));
    EXPECT_EQ(readFile(dest / "a 2.txt"), "1");
    EXPECT_EQ(readFile(dest / "a.txt"), "old");
    EXPECT_TRUE(fs::exists(dest / "Folder" / "inner.txt"));
    EXPECT_EQ(fs::read_symlink(dest / "Folder" / "link.txt"), "inner.txt") << "links stay links";
    EXPECT_EQ(fs::status(dest / "Folder").permissions(), fs::status(fixture.files / "Folder").permissions());
    EXPECT_EQ(fixture.service().toast().value(), "Copied 3 items to Dest");
}

TEST_F(ShelfDestinationsTests, ACopyThatFillsTheDiskLeavesNothingBehind) {
    const fs::path dest = fixture.files / "Dest";
    fs::create_directories(dest);
    const fs::path large = writeFile(fixture.files / "large.bin", std::string(64 << 10, 'x'));
    const fs::path small = writeFile(fixture.files / "small.txt", "s");
    // A folder whose second file does not fit: none of it stays.
    writeFile(fixture.files / "Folder" / "a.txt", "a");
    writeFile(fixture.files / "Folder" / "Inner" / "large.bin", std::string(64 << 10, 'x'));
    fixture.service();
    std::vector<fs::path> copied;
    {
        ShelfFixtures::FileSizeLimit limit(16 << 10);
        copied = sendAndWait({large, fixture.files / "Folder", small}, dest);
    }
    EXPECT_EQ(copied, std::vector<fs::path>{small});
    EXPECT_EQ(names(dest), std::vector<std::string>{"small.txt"});
    EXPECT_EQ(fixture.service().toast().value(), "Copied 1 item to Dest");
}

TEST_F(ShelfDestinationsTests, QuittingStopsACopyAndLeavesNoPartialFile) {
    const fs::path dest = fixture.files / "Dest";
    fs::create_directories(dest);
    // Sparse: large to copy, nothing on the disk.
    const fs::path large = writeFile(fixture.files / "large.bin", "");
    fs::resize_file(large, std::uintmax_t{256} << 20);
    fixture.service().send({large}, dest);
    ASSERT_TRUE(fixture.settle([&] { return !names(dest).empty(); })) << "the copy started";
    fixture.resetService();  // waits for the copy, which stops
    EXPECT_EQ(names(dest), std::vector<std::string>{});

    // The same inside a folder: the folder goes as well.
    const fs::path folder = fixture.files / "Folder";
    fs::create_directories(folder / "Inner");
    writeFile(folder / "a.txt", "a");
    fs::rename(large, folder / "Inner" / "large.bin");
    fixture.service().send({folder}, dest);
    ASSERT_TRUE(fixture.settle([&] { return fs::exists(dest / "Folder" / "Inner" / "large.bin"); }));
    fixture.resetService();
    EXPECT_EQ(names(dest), std::vector<std::string>{});
}

TEST_F(ShelfDestinationsTests, AFolderIsNeverCopiedIntoItself) {
    const fs::path folder = fixture.files / "Project";
    const fs::path child = folder / "Child";
    writeFile(folder / "file.txt");
    fs::create_directories(child);

    EXPECT_TRUE(sendAndWait({folder}, child).empty());
    EXPECT_TRUE(names(child).empty());
    EXPECT_EQ(fixture.service().toast().value(), "Couldn't copy to Child");

    EXPECT_TRUE(sendAndWait({folder}, folder).empty());
    const fs::path file = folder / "file.txt";
    EXPECT_EQ(sendAndWait({folder, file}, child), std::vector<fs::path>{file}) << "the rest of the send still goes";
    EXPECT_EQ(fixture.service().toast().value(), "Copied 1 item to Child");
}

TEST_F(ShelfDestinationsTests, SendingNothingShowsNothing) {
    auto& shelf = fixture.service();
    shelf.send({}, fixture.files.path());
    fixture.queue.runDue();
    shelf.waitForBackgroundWork();
    fixture.queue.runDue();
    EXPECT_FALSE(shelf.toast().value());
}

TEST_F(ShelfDestinationsTests, PinningAndUnpinningFolders) {
    const fs::path a = fixture.files / "A", b = fixture.files / "B", c = fixture.files / "C";
    fixture.folderPicker.answer = std::vector<fs::path>{a, b};
    int popoversWhileShown = -1;
    fixture.folderPicker.whileShown = [&] {
        popoversWhileShown = static_cast<int>(fixture.interaction.count(CloseBlocker::popover));
    };
    auto& pinning = fixture.service();
    pinning.addDestination();
    EXPECT_EQ(pinning.destinations(), (std::vector<fs::path>{a, b}));
    EXPECT_EQ(fixture.folderPicker.lastPrompt, "Add");
    EXPECT_EQ(popoversWhileShown, 1) << "the island stays open under the panel";
    EXPECT_EQ(fixture.interaction.count(CloseBlocker::popover), 0);

    fixture.folderPicker.answer = std::vector<fs::path>{b, c};
    pinning.addDestination();
    EXPECT_EQ(pinning.destinations(), (std::vector<fs::path>{a, b, c}))
        << "a folder already pinned is not pinned again";

    fixture.folderPicker.answer = std::nullopt;
    pinning.addDestination();
    EXPECT_EQ(fixture.settings.shelfDestinations.value().size(), 3u) << "cancelling changes nothing";

    // A second bookmark that leads to A as well, and one that leads nowhere.
    auto list = fixture.settings.shelfDestinations.value();
    list.push_back(FakeBookmarks::dataFor(fixture.files / "A-old"));
    list.push_back(FakeBookmarks::dataFor(fixture.files / "broken"));
    fixture.bookmarks.move(fixture.files / "A-old", a);
    fixture.bookmarks.breakBookmark(fixture.files / "broken");
    fixture.settings.shelfDestinations.set(list);
    pinning.removeDestination(a);
    EXPECT_EQ(pinning.destinations(), (std::vector<fs::path>{b, c}));
    EXPECT_EQ(fixture.settings.shelfDestinations.value().size(), 3u) << "a bookmark that does not resolve stays";
}

// A pinned folder deleted since: listed as missing, never sent to, and
// unpinned by its path, its bookmark gone from the stored settings; as the
// fake bookmarks break and as the real ones find a deleted folder.
TEST(ShelfDestinationsGoneTests, APinnedFolderThatIsGoneIsListedMissingAndCanBeUnpinned) {
    using Pinned = ShelfService::PinnedFolder;
    struct Case {
        const char* name;
        bool realBookmarks;
    };
    for (const Case& c : {Case{"fake bookmarks", false}, Case{"inode bookmarks", true}}) {
        SCOPED_TRACE(c.name);
        ShelfFixture fixture;
        const fs::path a = fixture.files / "A", gone = fixture.files / "Gone", b = fixture.files / "B";
        for (const fs::path& folder : {a, gone, b}) fs::create_directories(folder);
        InodeBookmarks inodes({fixture.files / "Trash"});
        std::unique_ptr<ShelfService> service = fixture.makeService(c.realBookmarks ? &inodes : nullptr);
        fixture.folderPicker.answer = std::vector<fs::path>{a, gone, b};
        service->addDestination();
        ASSERT_EQ(service->destinations(), (std::vector<fs::path>{a, gone, b}));

        fs::remove_all(gone);
        if (!c.realBookmarks) fixture.bookmarks.breakBookmark(gone);
        EXPECT_EQ(service->destinations(), (std::vector<fs::path>{a, b})) << "nothing is sent to it";
        EXPECT_EQ(service->pinnedFolders(), (std::vector<Pinned>{{a, false}, {gone, true}, {b, false}}));

        service->removeDestination(gone);
        EXPECT_EQ(service->pinnedFolders(), (std::vector<Pinned>{{a, false}, {b, false}}));
        SettingsStore restarted(fixture.defaults, fixture.support.path());
        EXPECT_EQ(restarted.shelfDestinations.value().size(), 2u) << "the bookmark left the stored settings";
        service.reset();
    }
}

// A bookmark that names no path cannot be listed; it stays as it is.
TEST_F(ShelfDestinationsTests, ABookmarkThatNamesNoPathIsNotListed) {
    const fs::path a = fixture.files / "A", unreadable = fixture.files / "unreadable";
    fixture.settings.shelfDestinations.set({FakeBookmarks::dataFor(unreadable), FakeBookmarks::dataFor(a)});
    fixture.bookmarks.makeUnreadable(unreadable);
    EXPECT_EQ(fixture.service().pinnedFolders(), (std::vector<ShelfService::PinnedFolder>{{a, false}}));
    fixture.service().removeDestination(a);
    EXPECT_EQ(fixture.settings.shelfDestinations.value(),
              std::vector<Bookmarks::Data>{FakeBookmarks::dataFor(unreadable)});
}

}  // namespace
