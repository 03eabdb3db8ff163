// Every store over a disk that fills up and empties again, as a home over its
// quota or a full /home does: the user's change stays unsaved until a write
// of it succeeds, is written by itself once there is room (within 15 s, with
// no other change), or at the quit, and the log says once that the file
// cannot be written and once that it was written again.

#include "Platform/AtomicFile.h"
#include "Platform/Fake/FakeAudioHardware.h"
#include "Platform/Fake/FakeBookmarks.h"
#include "Platform/Fake/FakeCameraActivity.h"
#include "Platform/Fake/FakeDesktopActivity.h"
#include "Platform/Fake/FakeScreens.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/LogCapture.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/WriteFailures.h"
#include "Services/Notes/NotesService.h"
#include "Services/Profiles/ContextService.h"
#include "Services/Profiles/ProfileService.h"
#include "Services/Quick/QuickService.h"
#include "Services/Shell/SaveRetry.h"
#include "tests/Services/API/APITestBench.h"
#include "tests/Services/Clipboard/ClipboardTestSupport.h"
#include "tests/Services/Watch/WatchTestBench.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/FullDisk.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace StoreSaveRetryTests {

namespace fs = std::filesystem;

namespace {

const Date kStart = Date::fromSecondsSince1970(1767225600.0);

// One store as the user drives it.
struct Driven {
    // A change whose mark (a text) is in the store's file once it is on disk.
    std::function<void(const std::string& mark)> change;
    // Time passes on the store's main queue.
    std::function<void(double seconds)> advance;
    // What the quit does to the store: its last steps, then it goes.
    std::function<void()> quit;
    fs::path file;
};

struct Store {
    const char* file;
    // Makes the store over a folder of its own and hands it to `body`.
    std::function<void(const std::function<void(Driven&)>& body)> run;
};

void watchStore(const std::function<void(Driven&)>& body, bool templates) {
    WatchTestBench bench;
    Driven d;
    d.file = bench.support / (templates ? WatchService::kTemplatesFile : WatchService::kWatchesFile);
    d.change = [&](const std::string& mark) {
        if (templates) {
            WatchTemplate mine;
            mine.id = "user." + mark;
            mine.name = mark;
            bench.service->saveTemplate(mine);
        } else {
            RegionWatch watch;
            watch.name = mark;
            bench.service->add(watch);
        }
    };
    d.advance = [&](double seconds) { bench.queue.advance(seconds); };
    d.quit = [&] { bench.service.reset(); };
    body(d);
}

const std::vector<Store>& stores() {
    static const std::vector<Store> list = {
        {"notes.json",
         [](const std::function<void(Driven&)>& body) {
             TempFolder folder("korvid-retry");
             VirtualMainQueue queue(kStart);
             auto notes = std::make_unique<NotesService>(queue, folder / "notes.json");
             Driven d;
             d.file = folder / "notes.json";
             d.change = [&](const std::string& mark) {
                 notes->add();
                 notes->update(mark);
             };
             d.advance = [&](double seconds) { queue.advance(seconds); };
             // The quit writes the notes first, before anything else stops.
             d.quit = [&] {
                 notes->flush();
                 notes.reset();
             };
             body(d);
         }},
        {"shelf.json",
         [](const std::function<void(Driven&)>& body) {
             ShelfTesting::ShelfFixture f(kStart);
             f.service().load();
             Driven d;
             d.file = f.support / "shelf.json";
             d.change = [&](const std::string& mark) { f.service().add({f.service().textItem(mark)}); };
             d.advance = [&](double seconds) { f.queue.advance(seconds); };
             d.quit = [&] { f.resetService(); };
             body(d);
         }},
        {"clipboard.json",
         [](const std::function<void(Driven&)>& body) {
             ClipboardTesting::ClipboardFixture f;
             f.service->start();
             Driven d;
             d.file = f.shelf.support / "clipboard.json";
             d.change = [&](const std::string& mark) { f.copiedText(mark); };
             d.advance = [&](double seconds) { f.shelf.queue.advance(seconds); };
             d.quit = [&] {
                 f.service->stop();
                 f.service.reset();
             };
             body(d);
         }},
        {"quick.json",
         [](const std::function<void(Driven&)>& body) {
             TempFolder folder("korvid-retry");
             VirtualMainQueue queue(kStart);
             FakeBookmarks bookmarks;
             FakeWorkspace workspace;
             auto quick = std::make_unique<QuickService>(
                 QuickService::Backends{queue, bookmarks, workspace, nullptr, folder / "quick.json", folder / "home",
                                        folder / "apps", folder / "user-dirs.dirs"});
             Driven d;
             d.file = folder / "quick.json";
             d.change = [&](const std::string& mark) { quick->addLink("https://example.com/" + mark); };
             d.advance = [&](double seconds) { queue.advance(seconds); };
             d.quit = [&] { quick.reset(); };
             body(d);
         }},
        {"watches.json", [](const std::function<void(Driven&)>& body) { watchStore(body, false); }},
        {"watch-templates.json", [](const std::function<void(Driven&)>& body) { watchStore(body, true); }},
        {"profiles.json",
         [](const std::function<void(Driven&)>& body) {
             TempFolder folder("korvid-retry");
             VirtualMainQueue queue(kStart);
             FakeUserDefaults defaults;
             SettingsStore settings(defaults, folder.path());
             LiveActivityCenter activities(queue);
             FakeDesktopActivity desktop;
             FakeWorkspace workspace;
             FakeAudioHardware audio(queue);
             FakeCameraActivity cameras;
             FakeScreens screens;
             ContextService context({queue, settings, desktop, workspace, audio, cameras, screens, std::nullopt,
                                     std::nullopt, std::nullopt, std::nullopt});
             auto profiles = std::make_unique<ProfileService>(
                 ProfileService::Backends{queue, settings, activities, context, folder / "profiles.json", nullptr,
                                          [] { return Calendar::utc(); }});
             Driven d;
             d.file = folder / "profiles.json";
             d.change = [&](const std::string& mark) {
                 IslandProfile profile = profiles->addProfile();
                 profile.name = mark;
                 profiles->update(profile);
             };
             d.advance = [&](double seconds) { queue.advance(seconds); };
             d.quit = [&] { profiles.reset(); };
             body(d);
         }},
        {"api-clients.json",
         [](const std::function<void(Driven&)>& body) {
             APITesting::Bench bench;
             bench.server->start();
             Driven d;
             d.file = bench.folder / "api-clients.json";
             d.change = [&](const std::string& mark) { bench.allow(R"(["island"])", mark); };
             d.advance = [&](double seconds) { bench.queue.advance(seconds); };
             d.quit = [&] { bench.server.reset(); };
             body(d);
         }},
    };
    return list;
}

// Whether the store's file is on disk and holds `mark`.
bool holds(const fs::path& file, const std::string& mark) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return false;
    return TempFolder::read(file).find(mark) != std::string::npos;
}

// The log's lines that begin with `start`.
std::size_t linesStarting(const LogCapture& log, const std::string& start) {
    const auto lines = log.messages("app");
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); }));
}

// The store saves "before"; then the disk is `full` and the user makes the change "during".
void changeOnAFullDisk(Driven& d, std::optional<FullDisk>& full) {
    d.change("before");
    d.advance(2);
    EXPECT_TRUE(holds(d.file, "before"));
    full.emplace();
    d.change("during");
}

TEST(StoreSaveRetryTest, AChangeMadeOnAFullDiskReachesTheDiskByItselfOnceThereIsRoom) {
    for (const Store& store : stores()) {
        SCOPED_TRACE(store.file);
        store.run([&](Driven& d) {
            LogCapture log;
            std::optional<FullDisk> full;
            changeOnAFullDisk(d, full);
            // A minute of failed tries: the file on disk stays whole, as it was.
            d.advance(60);
            EXPECT_TRUE(holds(d.file, "before"));
            EXPECT_FALSE(holds(d.file, "during"));
            EXPECT_FALSE(nlohmann::json::parse(TempFolder::read(d.file), nullptr, false).is_discarded());
            full.reset();
            d.advance(15);
            EXPECT_TRUE(holds(d.file, "during"));
            EXPECT_TRUE(holds(d.file, "before"));
            EXPECT_EQ(linesStarting(log, std::string("Write ") + store.file + " failed: "), 1u)
                << testing::PrintToString(log.messages("app"));
            EXPECT_EQ(linesStarting(log, std::string("Wrote ") + store.file + " again after "), 1u)
                << testing::PrintToString(log.messages("app"));
            EXPECT_FALSE(WriteFailures::isFailing(d.file));
            d.quit();
        });
    }
}

TEST(StoreSaveRetryTest, AChangeWhoseSaveFailedIsWrittenAtTheQuitAndAQuitOnAFullDiskEnds) {
    for (const bool roomAtQuit : {true, false}) {
        for (const Store& store : stores()) {
            SCOPED_TRACE(std::string(store.file) + (roomAtQuit ? ", room at the quit" : ", still full at the quit"));
            store.run([&](Driven& d) {
                std::optional<FullDisk> full;
                changeOnAFullDisk(d, full);
                // Long enough for every store's save to have been tried, not for a retry.
                d.advance(1.5);
                ASSERT_FALSE(holds(d.file, "during"));
                if (roomAtQuit) full.reset();
                d.quit();
                full.reset();
                EXPECT_EQ(holds(d.file, "during"), roomAtQuit);
                EXPECT_TRUE(holds(d.file, "before"));
            });
        }
    }
}

// The history as the application saves it, on a thread of its own: a save
// that failed there is made again by itself, and one whose failure the main
// queue has not heard of by the quit is made at the service's end.
TEST(StoreSaveRetryTest, AHistorySavedOnItsOwnThreadIsSavedAgainByItselfAndAtTheEnd) {
    for (const bool atTheEnd : {false, true}) {
        SCOPED_TRACE(atTheEnd ? "at the end" : "by itself");
        ClipboardTesting::ClipboardFixture f;
        f.saveInBackground = true;
        f.makeService();
        f.service->start();
        const fs::path file = f.shelf.support / "clipboard.json";
        auto& queue = f.shelf.queue;
        {
            FullDisk full;
            f.copiedText("during");
            queue.advance(ClipboardService::kSaveDelay);
            // The saver's thread met the full disk (its outcome is not on the main queue yet).
            ASSERT_TRUE(eventually([&] { return linesStarting(f.shelf.logs, "Write clipboard.json failed: ") > 0; }));
        }
        if (atTheEnd) {
            f.service->stop();
            f.service.reset();
            EXPECT_TRUE(holds(file, "during"));
            continue;
        }
        bool written = false;
        for (int second = 0; second < 30 && !written; ++second) {
            queue.advance(1);
            written = queue.runUntil([&] { return holds(file, "during"); }, 1.0);
        }
        EXPECT_TRUE(written);
    }
}

TEST(SaveRetryTest, PausesGrowFromTwoSecondsToTenAndARetryRunsTheStoresSaveAsItIsThen) {
    VirtualMainQueue queue(kStart);
    SaveRetry retry;
    std::vector<double> tries;
    std::function<void()> save;
    bool room = false;
    save = [&] {
        tries.push_back(queue.now().secondsSince(kStart));
        retry.saved(room, queue, save);
    };
    retry.saved(false, queue, save);
    queue.advance(60);
    const std::vector<double> expected = {2, 6, 14, 24, 34, 44, 54};
    EXPECT_EQ(tries, expected);
    EXPECT_TRUE(retry.owed());
    room = true;
    queue.advance(10);
    EXPECT_EQ(tries.size(), expected.size() + 1);
    EXPECT_FALSE(retry.owed());
    queue.advance(60);
    EXPECT_EQ(tries.size(), expected.size() + 1) << "a save that succeeded is not tried again";

    // A save made meanwhile for a change takes the retry's place; the pauses start again after a success.
    room = false;
    tries.clear();
    save();
    queue.advance(1);
    save();
    queue.advance(3.5);
    EXPECT_EQ(tries.size(), 2u) << "the retry of the first failure ran beside the second's";
    queue.advance(0.5);
    EXPECT_EQ(tries.size(), 3u);

    // flush() makes the save owed at once, once.
    tries.clear();
    EXPECT_FALSE(retry.flush());
    EXPECT_EQ(tries.size(), 1u);
    room = true;
    EXPECT_TRUE(retry.flush());
    EXPECT_EQ(tries.size(), 2u);
    EXPECT_TRUE(retry.flush());
    EXPECT_EQ(tries.size(), 2u);
}

TEST(WriteFailuresTest, AFileIsLoggedOnceWhileItFailsAlikeAgainForANewReasonAndOnceWhenWrittenAgain) {
    LogCapture log;
    const fs::path file = "/nowhere/korvid-write-failures-test.json";
    WriteFailures::failed(file, "No space left on device");
    WriteFailures::failed(file, "No space left on device");
    WriteFailures::failed(file, "Disk quota exceeded");
    WriteFailures::failed(file, "Disk quota exceeded");
    EXPECT_TRUE(WriteFailures::isFailing(file));
    WriteFailures::succeeded(file);
    WriteFailures::succeeded(file);
    EXPECT_FALSE(WriteFailures::isFailing(file));
    EXPECT_EQ(log.messages("app"),
              (std::vector<std::string>{"Write korvid-write-failures-test.json failed: No space left on device",
                                        "Write korvid-write-failures-test.json failed: Disk quota exceeded",
                                        "Wrote korvid-write-failures-test.json again after 4 failed tries"}));
}

// A write into a temporary name of the file's (AtomicFile::temporaryPath, as
// a writer that renames its file later uses) is the file's own: the log
// names the file, once while its writes fail alike under whatever temporary
// names, and once when it is written again.
TEST(WriteFailuresTest, AWriteUnderATemporaryNameIsLoggedAndCountedAsTheFilesOwn) {
    LogCapture log;
    const fs::path file = "/nowhere/korvid-write-failures-test.png";
    const fs::path first = AtomicFile::temporaryPath(file);
    WriteFailures::failed(first, "No space left on device");
    WriteFailures::failed(AtomicFile::temporaryPath(file), "No space left on device");
    WriteFailures::failed(AtomicFile::temporaryPath(first), "No space left on device");
    EXPECT_TRUE(WriteFailures::isFailing(file));
    WriteFailures::succeeded(file);
    EXPECT_FALSE(WriteFailures::isFailing(first));
    EXPECT_EQ(log.messages("app"),
              (std::vector<std::string>{"Write korvid-write-failures-test.png failed: No space left on device",
                                        "Wrote korvid-write-failures-test.png again after 3 failed tries"}));
}

}  // namespace

}  // namespace StoreSaveRetryTests
