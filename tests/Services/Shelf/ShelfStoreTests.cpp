#include "ShelfTestSupport.h"

#include "Platform/Linux/InodeBookmarks.h"
#include "Platform/RandomUUID.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace ShelfTesting;
using json = nlohmann::json;

namespace {

class ShelfStoreTests : public ::testing::Test {
protected:
    ShelfItem textItem(const std::string& text) { return fixture.service().textItem(text); }
    ShelfItem owned(const fs::path& path) {
        ShelfItem item = fixture.service().fileItem(path);
        item.ownedCopy = true;
        return item;
    }
    std::vector<std::string> titles() { return titles(fixture.service()); }
    static std::vector<std::string> titles(const ShelfService& shelf) {
        std::vector<std::string> out;
        for (const auto& item : shelf.items().value()) out.push_back(item.title);
        return out;
    }
    json storedFile() { return json::parse(readFile(fixture.service().shelfFile())); }

    ShelfFixture fixture;
};

TEST_F(ShelfStoreTests, ReadsTheShelfFileAndWritesItBackInItsForm) {
    const fs::path file = writeFile(fixture.files / "a.txt");
    writeFile(
        fixture.support / "shelf.json",
        R"([{"id":"4f1c2a3b-0d9e-4c8f-a1b2-c3d4e5f60718","kind":"file","addedAt":1700000000.5,"title":"a.txt","path":")" +
            file.string() + R"(","ownedCopy":false,"unknown":1}])");
    auto& shelf = fixture.service();
    shelf.load();
    ASSERT_EQ(shelf.items().value().size(), 1u);

    shelf.add({textItem("note")});
    const json stored = storedFile();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1]["id"], "4F1C2A3B-0D9E-4C8F-A1B2-C3D4E5F60718");
    EXPECT_TRUE(stored[1]["addedAt"].is_number());
    EXPECT_EQ(stored[1]["addedAt"].get<double>(), 1700000000.5);
    EXPECT_FALSE(stored[1].contains("unknown"));

    auto reloaded = fixture.makeService();
    reloaded->load();
    EXPECT_EQ(reloaded->items().value(), shelf.items().value()) << "a new store reads what the old one wrote";
}

TEST_F(ShelfStoreTests, AnUnreadableShelfFileStartsEmptyAndIsKeptAside) {
    const char* id = "4F1C2A3B-0D9E-4C8F-A1B2-C3D4E5F60718";
    const std::string nestedFolder =
        std::string(R"([{"id":")") + id +
        R"(","kind":"batch","addedAt":1,"title":"2 items","ownedCopy":false,"children":[{"id":")" + id +
        R"(","kind":"folder","addedAt":1,"title":"x","ownedCopy":false}]}])";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a child of kind folder", nestedFolder},
        {"a top-level object", R"({"items":[]})"},
        {"zero bytes", ""},
        {"not JSON", "[{"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShelfFixture f(Date::fromSecondsSince1970(1767225600.25));
        writeFile(f.support / "shelf.json", c.bytes);
        auto& shelf = f.service();
        shelf.load();
        EXPECT_TRUE(shelf.items().value().empty());
        EXPECT_EQ(readFile(f.support / "shelf.json"), c.bytes) << "nothing is written before the first change";

        shelf.add({shelf.textItem("new")});
        EXPECT_EQ(readFile(f.support / "shelf.json.unreadable-1767225600"), c.bytes);
        EXPECT_EQ(json::parse(readFile(f.support / "shelf.json")).size(), 1u);
    }

    ShelfFixture missing;
    missing.service().add({missing.service().textItem("first")});
    EXPECT_EQ(names(missing.support.path()), (std::vector<std::string>{"Shelf", "shelf.json"}))
        << "a missing file is simply new";
}

TEST(ShelfStoreNamingTests, OwnedCopiesAreNamedWithTheLocalTime) {
    ShelfFixture fixture(localDate(2025, 3, 1, 14, 5, 9));
    auto& shelf = fixture.service();
    const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G'};
    EXPECT_EQ(shelf.storeOwned(png, "Image.png")->filename(), "Image 2025-03-01 at 14.05.09.png");
    EXPECT_EQ(shelf.storeOwned(png, "Image.png")->filename(), "Image 2025-03-01 at 14.05.09 2.png");
    EXPECT_EQ(shelf.storeOwned(png, "Archive.tar.gz")->filename(), "Archive.tar 2025-03-01 at 14.05.09.gz");
    EXPECT_EQ(shelf.storeOwned(png, "Note")->filename(), "Note 2025-03-01 at 14.05.09");
    EXPECT_EQ(readFile(fixture.shelfFolder() / "Image 2025-03-01 at 14.05.09 2.png"), std::string("\x89PNG"));
}

TEST_F(ShelfStoreTests, ExpiryRemovesOldItemsAtLoadAndRunsOnATimer) {
    fixture.settings.shelfExpiry.set(ShelfExpiry::oneDay);
    const double now = fixture.queue.now().secondsSince1970;
    const fs::path oldFile = writeFile(fixture.shelfFolder() / "old.png");
    ShelfItem old = owned(oldFile);
    old.addedAt = Date::fromSecondsSince1970(now - 2 * 86400);
    ShelfItem fresh = textItem("fresh");
    fresh.addedAt = Date::fromSecondsSince1970(now - 3600);
    writeFile(fixture.support / "shelf.json", ShelfItem::listToJson({fresh, old}).dump());

    auto& shelf = fixture.service();
    shelf.load();
    EXPECT_EQ(titles(), std::vector<std::string>{"fresh"});
    EXPECT_EQ(storedFile().size(), 1u) << "the shelf file is rewritten at load";
    EXPECT_FALSE(fs::exists(oldFile)) << "the expired item's owned copy goes with it";
    EXPECT_TRUE(shelf.hasExpiryTimer());

    fixture.queue.advance(86400 - 3600 + 300);  // the fresh item is now a day and a bit old
    EXPECT_TRUE(shelf.items().value().empty());
    EXPECT_FALSE(shelf.hasExpiryTimer()) << "nothing left to expire";

    shelf.add({textItem("again")});
    EXPECT_TRUE(shelf.hasExpiryTimer());
    shelf.clearAll();
    EXPECT_FALSE(shelf.hasExpiryTimer());
}

TEST_F(ShelfStoreTests, ChangesThatChangeNothingWriteNothing) {
    auto& shelf = fixture.service();
    shelf.add({});
    EXPECT_FALSE(fs::exists(shelf.shelfFile())) << "adding nothing neither loads nor saves";
    shelf.clearAll();
    EXPECT_FALSE(fs::exists(shelf.shelfFile()));

    const ShelfItem item = textItem("a");
    shelf.add({item});
    fs::remove(shelf.shelfFile());
    shelf.remove({randomUUID()});
    shelf.select(item.id, false);
    shelf.ungroup(item.id);
    EXPECT_FALSE(fs::exists(shelf.shelfFile()))
        << "an unknown id, a selection and ungrouping a non-batch write nothing";
    EXPECT_EQ(shelf.items().value().size(), 1u);
}

TEST_F(ShelfStoreTests, OwnedFilesAreDeletedOnlyStrictlyInsideTheShelfFolder) {
    const fs::path shelfFolder = fixture.service().shelfFolder();
    const fs::path home = fixture.files / "home";
    writeFile(home / "f", "precious");
    fs::create_directory_symlink(home, shelfFolder / "link-to-home");
    const fs::path outsideTarget = writeFile(fixture.files / "target.txt", "keep");
    fs::create_symlink(outsideTarget, shelfFolder / "link-to-file");

    const struct {
        const char* name;
        fs::path path;
        bool deleted;
    } cases[] = {
        {"a sibling folder whose name starts like Shelf", writeFile(fixture.support / "ShelfBackup" / "x"), false},
        {"the Shelf folder itself", shelfFolder, false},
        {"through a link to a folder outside", shelfFolder / "link-to-home" / "f", false},
        {"a file in a received folder", writeFile(shelfFolder / "Received-1A2B3C4D" / "a.png"), true},
        {"a spelling with .. that stays inside",
         [&] {
             writeFile(shelfFolder / "b.png");
             return shelfFolder / ".." / "Shelf" / "b.png";
         }(),
         true},
        {"a link inside the folder (removed as a link)", shelfFolder / "link-to-file", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& shelf = fixture.service();
        const ShelfItem item = owned(c.path);
        shelf.add({item});
        shelf.remove({item.id});
        EXPECT_EQ(!fs::exists(fs::symlink_status(c.path)), c.deleted);
    }
    EXPECT_EQ(readFile(home / "f"), "precious");
    EXPECT_EQ(readFile(outsideTarget), "keep");
    EXPECT_TRUE(fs::is_directory(shelfFolder));
    EXPECT_FALSE(fs::exists(shelfFolder / "Received-1A2B3C4D")) << "the emptied received folder goes too";
}

TEST_F(ShelfStoreTests, AnOwnedFileStaysWhileAnItemStillRefersToIt) {
    auto& shelf = fixture.service();
    const fs::path file = writeFile(fixture.shelfFolder() / "shared.png");
    const ShelfItem first = owned(file);
    shelf.add({first, textItem("other")});
    const ShelfItem again = owned(file);
    shelf.add({again});
    ASSERT_EQ(shelf.items().value().size(), 2u);
    EXPECT_EQ(shelf.items().value().front().id, again.id) << "the new item replaces the old one at the front";
    EXPECT_TRUE(fs::exists(file)) << "the replaced item's file is the new item's file";

    ShelfItem batch = shelf.grouped({owned(file), textItem("x")}).front();
    shelf.add({batch});
    shelf.remove({again.id});
    EXPECT_TRUE(fs::exists(file)) << "the batch still refers to it";
    shelf.remove({batch.id});
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(ShelfStoreTests, UngroupPutsTheChildrenInThePlaceOfTheBatch) {
    auto& shelf = fixture.service();
    const auto children = std::vector<ShelfItem>{textItem("c1"), textItem("c2"), textItem("c3")};
    const ShelfItem batch = shelf.grouped(children).front();
    shelf.add({textItem("b")});
    shelf.add({batch});
    shelf.add({textItem("a1"), textItem("a2")});
    shelf.select(batch.id, false);
    ASSERT_EQ(titles(), (std::vector<std::string>{"a1", "a2", "3 items", "b"}));

    shelf.ungroup(batch.id);
    EXPECT_EQ(titles(), (std::vector<std::string>{"a1", "a2", "c1", "c2", "c3", "b"}));
    EXPECT_EQ(shelf.items().value()[2].id, children[0].id) << "children keep their ids";
    EXPECT_TRUE(shelf.selection().value().empty());
}

TEST_F(ShelfStoreTests, SelectionAndTargets) {
    auto& shelf = fixture.service();
    const ShelfItem a = textItem("a"), b = textItem("b"), c = textItem("c"), d = textItem("d");
    shelf.add({a, b, c, d});
    shelf.select(c.id, false);
    shelf.select(a.id, true);
    shelf.select(d.id, true);
    shelf.select(d.id, true);
    EXPECT_EQ(shelf.selection().value(), (ShelfService::ItemIDs{a.id, c.id}));
    shelf.select(b.id, true);
    auto targets = shelf.targets(c.id);
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0].id, a.id);
    EXPECT_EQ(targets[2].id, c.id);
    EXPECT_EQ(shelf.targets(d.id).size(), 1u);
    EXPECT_TRUE(shelf.targets(randomUUID()).empty());
}

TEST_F(ShelfStoreTests, MissingFilesAndMovedFiles) {
    auto& shelf = fixture.service();
    const fs::path a = writeFile(fixture.files / "a.txt"), b = writeFile(fixture.files / "b.txt"),
                   moved = writeFile(fixture.files / "m.txt");
    const ShelfItem batch = shelf.grouped({shelf.fileItem(a), shelf.fileItem(b)}).front();
    const ShelfItem movedItem = shelf.fileItem(moved);
    shelf.add({batch, movedItem});
    shelf.waitForBackgroundWork();
    fixture.queue.runDue();
    EXPECT_TRUE(shelf.missing().value().empty());

    fs::remove(a);
    const fs::path newPlace = fixture.files / "sub" / "m2.txt";
    fs::create_directories(newPlace.parent_path());
    fs::rename(moved, newPlace);
    fixture.bookmarks.move(moved, newPlace);
    fs::remove(shelf.shelfFile());
    shelf.refreshMissing();
    ASSERT_TRUE(fixture.settle([&] { return fs::exists(shelf.shelfFile()); }));
    EXPECT_TRUE(shelf.missing().value().empty()) << "one file of the batch is still there; the moved file was found";
    const ShelfItem& healed = shelf.items().value()[1];
    EXPECT_EQ(healed.id, movedItem.id);
    EXPECT_EQ(healed.path, newPlace.string());
    EXPECT_EQ(healed.title, "m2.txt");

    fs::remove(b);
    shelf.didBecomeVisible();
    ASSERT_TRUE(fixture.settle([&] { return shelf.missing().value().contains(batch.id); }));
}

TEST_F(ShelfStoreTests, FilesRenamedInTheirFolderOrTrashedAreFoundAgainAfterARestart) {
    const fs::path trash = fixture.files / "Trash" / "files";
    fs::create_directories(trash);
    InodeBookmarks inodes({trash});
    const fs::path renamed = writeFile(fixture.files / "Documents" / "Draft.txt", "draft");
    const fs::path trashed = writeFile(fixture.files / "Documents" / "Old.txt", "old");
    {
        auto shelf = fixture.makeService(&inodes);
        shelf->add({shelf->fileItem(renamed), shelf->fileItem(trashed)});
        shelf->waitForBackgroundWork();
    }
    fs::rename(renamed, fixture.files / "Documents" / "Final.txt");
    fs::rename(trashed, trash / "Old.txt");

    auto shelf = fixture.makeService(&inodes);
    shelf->load();
    shelf->didBecomeVisible();
    ASSERT_TRUE(fixture.settle([&] { return titles(*shelf) == std::vector<std::string>{"Final.txt", "Old.txt"}; }));
    EXPECT_TRUE(shelf->missing().value().empty());
    EXPECT_EQ(shelf->items().value()[0].path, (fixture.files / "Documents" / "Final.txt").string());
    EXPECT_EQ(shelf->items().value()[1].path, (trash / "Old.txt").string());

    // Saved: the next start finds them at once, with bookmarks of the new places.
    shelf.reset();
    shelf = fixture.makeService(&inodes);
    shelf->load();
    for (const auto& item : shelf->items().value()) {
        ASSERT_TRUE(item.path && item.bookmark);
        EXPECT_EQ(inodes.resolve(*item.bookmark)->path, *item.path);
        EXPECT_FALSE(inodes.resolve(*item.bookmark)->stale);
    }
}

TEST_F(ShelfStoreTests, AScanStartedBeforeANewerOneChangesNothing) {
    auto& shelf = fixture.service();
    shelf.add({shelf.fileItem(writeFile(fixture.files / "a.txt"))});
    shelf.waitForBackgroundWork();
    fixture.queue.runDue();

    // The first scan stops at its first bookmark until the second has been applied.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> calls{0};
    fixture.bookmarks.onResolve = [&] {
        if (calls++ != 0) return;
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
    };
    // Whatever happens below, the held scan is let go before the test ends.
    const auto letGo = [&] {
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
    };
    struct LetGoAtExit {
        std::function<void()> run;
        ~LetGoAtExit() { run(); }
    } letGoAtExit{letGo};
    shelf.refreshMissing();
    // The first scan is held before the newer one starts, so it is the one
    // that waits however the threads are scheduled.
    for (int i = 0; i < 2000 && calls.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(calls.load(), 1);
    const ShelfItem gone = shelf.fileItem(fixture.files / "never-there.txt");
    shelf.add({gone});  // starts the newer scan
    ASSERT_TRUE(fixture.settle([&] { return shelf.missing().value().contains(gone.id); }));
    letGo();
    shelf.waitForBackgroundWork();
    fixture.queue.runDue();
    EXPECT_TRUE(shelf.missing().value().contains(gone.id))
        << "the older scan did not see the new item and must not win";
}

TEST_F(ShelfStoreTests, OpeningItemsAndSavingNotes) {
    auto& shelf = fixture.service();
    const fs::path file = writeFile(fixture.files / "doc.pdf");
    ShelfItem link = shelf.textItem("https://example.com/x");
    ShelfItem badLink = link;
    badLink.text = "not a url";
    const ShelfItem text = textItem("Hello\nworld");
    shelf.open({shelf.fileItem(file), link, badLink, text});
    shelf.open({text});

    const fs::path opened = fixture.opened / "Opened";
    const auto notes = names(opened);
    ASSERT_EQ(notes.size(), 2u) << "each opening writes its own file";
    EXPECT_TRUE(notes[0].starts_with("Text ") && notes[0].ends_with(".txt"));
    EXPECT_EQ(readFile(opened / notes[0]), "Hello\nworld");
    EXPECT_EQ(fs::status(opened).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fixture.workspace.openedURLs, std::vector<std::string>{"https://example.com/x"});
    EXPECT_EQ(fixture.workspace.openedFiles.size(), 3u);
    EXPECT_TRUE(shelf.items().value().empty()) << "opening adds nothing to the shelf";
    EXPECT_TRUE(names(fixture.shelfFolder()).empty()) << "opened texts never go to the Shelf folder";

    fixture.resetService();
    fixture.service();
    EXPECT_TRUE(names(opened).empty()) << "a new start clears the opened texts";

    auto& again = fixture.service();
    again.add({text});
    again.saveTextAsFile(text, true);
    const ShelfItem& note = again.items().value().front();
    EXPECT_EQ(note.kind, ShelfItem::Kind::file);
    EXPECT_TRUE(note.ownedCopy);
    EXPECT_TRUE(note.title.starts_with("Note ") && note.title.ends_with(".md"));
    EXPECT_EQ(readFile(*note.path), "Hello\nworld");
    EXPECT_EQ(again.items().value().size(), 2u);
}

TEST_F(ShelfStoreTests, OpenedTextsGoOnlyToAPrivateFolder) {
    // The folder for opened texts is a link to a folder of the user's: the
    // start must not empty it, and no text is written through the link.
    const fs::path elsewhere = fixture.files / "elsewhere";
    writeFile(elsewhere / "keep.txt", "mine");
    fs::create_directory_symlink(elsewhere, fixture.opened / "Opened");
    auto& shelf = fixture.service();
    shelf.open({textItem("secret")});
    EXPECT_EQ(names(elsewhere), std::vector<std::string>{"keep.txt"});
    EXPECT_TRUE(fixture.workspace.openedFiles.empty());
    EXPECT_FALSE(fixture.logs.messages("app").empty());

    // A parent that others may write to is refused as well.
    fixture.resetService();
    fs::remove(fixture.opened / "Opened");
    fs::permissions(fixture.opened.path(), fs::perms::others_write, fs::perm_options::add);
    fixture.service().open({textItem("secret")});
    EXPECT_TRUE(fixture.workspace.openedFiles.empty());
}

TEST_F(ShelfStoreTests, ThumbnailsAreRequestedOnceAndDroppedWithTheirItem) {
    fixture.thumbnails.answerAtOnce = false;
    auto& shelf = fixture.service();
    const fs::path a = writeFile(fixture.files / "a.png"), b = writeFile(fixture.files / "b.png");
    const ShelfItem batch = shelf.grouped({textItem("t"), shelf.fileItem(b), shelf.fileItem(a)}).front();
    const ShelfItem text = textItem("no picture");
    shelf.add({batch, text});
    ASSERT_EQ(fixture.thumbnails.requested, std::vector<fs::path>{b})
        << "a batch shows its first file; a text has none";
    EXPECT_EQ(fixture.thumbnails.pending[0].pixels, 192);

    fixture.thumbnails.pending[0].completion(RasterImage{1, 1, 4, {1, 2, 3, 4}});
    fixture.queue.runDue();
    EXPECT_TRUE(shelf.thumbnails().value().contains(batch.id));
    shelf.didBecomeVisible();
    EXPECT_EQ(fixture.thumbnails.requested.size(), 1u) << "cached";

    shelf.remove({batch.id});
    EXPECT_FALSE(shelf.thumbnails().value().contains(batch.id));
}

}  // namespace
