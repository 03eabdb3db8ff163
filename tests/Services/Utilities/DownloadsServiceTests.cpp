// The downloads service over a real watched folder and over a scripted watcher.

#include "Platform/Fake/FakeFolderWatcher.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/InotifyFolderWatcher.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Utilities/DownloadsService.h"
#include "Services/Utilities/UtilityTints.h"
#include "Settings/SettingsStore.h"
#include "tests/Services/Shelf/ShelfTestSupport.h"
#include "tests/TestComponents.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Kind = DownloadFolderEvent::Kind;

class DownloadsServiceTest : public ::testing::Test {
protected:
    DownloadsServiceTest() { fs::create_directories(folder); }
    ~DownloadsServiceTest() override {
        service.reset();
        fs::remove_all(folder);
        fs::remove_all(support);
    }

    void make(FolderWatcher& watcher) {
        DownloadsService::Environment environment;
        environment.reveal = [this](const fs::path& path) { revealed.push_back(path); };
        environment.chooseFolder = [this] { return chosen; };
        environment.shelf = shelf;
        service = std::make_unique<DownloadsService>(queue, settings, center, watcher, environment);
        service->start();
        queue.runDue();
    }
    void watchFolder() {
        settings.downloadsFolder.set(DownloadsService::bookmark(folder));
        queue.runDue();
    }
    void writeFile(const std::string& name, size_t bytes) { std::ofstream(folder / name) << std::string(bytes, 'x'); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& item : service->active().value()) out.push_back(item.name);
        return out;
    }
    std::optional<int64_t> priorityOf(const std::string& id) const {
        for (const auto& e : center.queue().entries())
            if (e.id == id) return e.priority;
        return std::nullopt;
    }
    WingContent trailing(const std::string& id) const { return center.activity(id)->trailingContent(); }

    fs::path folder = fs::temp_directory_path() / ("downloads-" + std::to_string(::getpid()));
    fs::path support = fs::temp_directory_path() / ("downloads-support-" + std::to_string(::getpid()));
    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, support};
    LiveActivityCenter center{queue};
    std::vector<fs::path> revealed;
    std::optional<fs::path> chosen;
    ShelfService* shelf = nullptr;
    std::unique_ptr<DownloadsService> service;
};

// Whether this process may make one more inotify instance (a shared machine
// can use up the per-user limit).
bool inotifyAvailable() {
    const int fd = inotify_init1(IN_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

TEST_F(DownloadsServiceTest, ABrowserDownloadInARealFolder) {
    REQUIRE_COMPONENT(inotifyAvailable(), "no inotify instance left (fs.inotify.max_user_instances reached)");
    InotifyFolderWatcher watcher(queue);
    make(watcher);
    watchFolder();
    ASSERT_EQ(service->folder().value(), folder);

    writeFile("Unconfirmed 1.crdownload", 10);
    ASSERT_TRUE(queue.runUntil([&] { return service->active().value().size() == 1; }, 10));
    const int64_t id = service->active().value()[0].id;
    EXPECT_EQ(priorityOf("downloads"), 60);
    EXPECT_EQ(trailing("downloads"), WingContent::text("\u2026")) << "one download without a known total";

    fs::rename(folder / "Unconfirmed 1.crdownload", folder / "a.pdf.crdownload");
    ASSERT_TRUE(queue.runUntil([&] { return names() == std::vector<std::string>{"a.pdf"}; }, 10));
    EXPECT_EQ(service->active().value()[0].id, id) << "the same download after the rename";
    EXPECT_EQ(service->active().value()[0].completed, 10);

    fs::rename(folder / "a.pdf.crdownload", folder / "a.pdf");
    ASSERT_TRUE(queue.runUntil([&] { return service->lastFinished().value().has_value(); }, 10));
    EXPECT_EQ(service->lastFinished().value(), folder / "a.pdf");
    EXPECT_TRUE(service->active().value().empty());
    EXPECT_FALSE(center.activity("downloads"));
    EXPECT_EQ(priorityOf("downloads.done"), 80);
    const auto done = center.activity("downloads.done");
    EXPECT_EQ(done->leadingContent(), WingContent::icon("checkmark.circle.fill", UtilityTints::green));
    queue.advance(5.01);
    EXPECT_FALSE(center.activity("downloads.done")) << "gone after 5 s";

    writeFile("b.part", 3);
    ASSERT_TRUE(queue.runUntil([&] { return names() == std::vector<std::string>{"b"}; }, 10));
    fs::remove(folder / "b.part");
    ASSERT_TRUE(queue.runUntil([&] { return service->active().value().empty(); }, 10));
    EXPECT_FALSE(center.activity("downloads.done"));
    EXPECT_EQ(service->lastFinished().value(), folder / "a.pdf");

    service->revealLastFinished();
    EXPECT_EQ(revealed, std::vector<fs::path>{folder / "a.pdf"});
}

TEST_F(DownloadsServiceTest, WritesAreCoalescedAndTheWingCountsDownloads) {
    FakeFolderWatcher watcher;
    make(watcher);
    watchFolder();
    writeFile("one.part", 1);
    writeFile("two.crdownload", 2);
    watcher.send({{Kind::appeared, "two.crdownload", {}}, {Kind::appeared, "one.part", {}}});
    EXPECT_EQ(names(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(trailing("downloads"), WingContent::text("\u00D72"));

    int announced = 0;
    auto counting = service->active().publisher().sink([&](const auto&) { ++announced; });
    for (int i = 0; i < 10; ++i) {
        writeFile("one.part", 100 + i);
        watcher.send({{Kind::modified, "one.part", {}}});
        queue.advance(0.1);
    }
    queue.advance(0.3);
    EXPECT_EQ(announced, 1 + 4) << "ten writes over a second refresh four times";
    EXPECT_EQ(service->active().value()[0].completed, 109);

    // Switching the wings off ends the ongoing wing at the next refresh and
    // announces nothing, but the list and the last file still follow.
    settings.downloadsActivity.set(false);
    watcher.send({{Kind::renamed, "one.part", "one"}});
    EXPECT_FALSE(center.activity("downloads"));
    EXPECT_FALSE(center.activity("downloads.done"));
    EXPECT_EQ(service->lastFinished().value(), folder / "one");
    EXPECT_EQ(names(), std::vector<std::string>{"two"});
}

// The island keeps drawing the wing it holds, and a folder change may be queued, after the service went.
TEST_F(DownloadsServiceTest, TheWingAndWorkThatOutliveTheServiceDoNothing) {
    FakeFolderWatcher watcher;
    make(watcher);
    watchFolder();
    writeFile("one.part", 1);
    watcher.send({{Kind::appeared, "one.part", {}}});
    const LiveActivityRef shown = center.activity("downloads");
    ASSERT_TRUE(shown);
    ASSERT_NE(shown->trailingContent(), WingContent{});
    settings.downloadsFolder.set(std::nullopt);  // followed on the next turn
    service.reset();

    queue.advance(600);
    EXPECT_EQ(shown->leadingContent(), WingContent{});
    EXPECT_EQ(shown->trailingContent(), WingContent{});
}

TEST_F(DownloadsServiceTest, AddToShelfTakesTheLastFinishedFileWhileItExists) {
    FakeFolderWatcher watcher;
    const auto finish = [&](const std::string& name) {
        writeFile(name + ".part", 4);
        watcher.send({{Kind::appeared, name + ".part", {}}});
        fs::rename(folder / (name + ".part"), folder / name);
        watcher.send({{Kind::renamed, name + ".part", name}});
        ASSERT_EQ(service->lastFinished().value(), folder / name);
    };
    make(watcher);
    watchFolder();
    finish("early.pdf");
    service->addLastFinishedToShelf();  // given no shelf: nothing to add to

    ShelfTesting::ShelfFixture shelfFixture;
    shelf = &shelfFixture.service();
    make(watcher);
    watchFolder();
    finish("report.pdf");
    service->addLastFinishedToShelf();
    const auto& items = shelf->items().value();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, ShelfItem::Kind::file);
    EXPECT_EQ(items[0].title, "report.pdf");
    EXPECT_EQ(items[0].path, (folder / "report.pdf").string());

    fs::remove(folder / "report.pdf");
    service->addLastFinishedToShelf();
    EXPECT_EQ(shelf->items().value().size(), 1u) << "a file that is gone is not added";
    service.reset();
}

TEST_F(DownloadsServiceTest, LeftoverPartialFilesAreNoDownloads) {
    FakeFolderWatcher watcher;
    make(watcher);
    const auto writtenAt = [this](const std::string& name, double secondsAgo) {
        writeFile(name, 10);
        const auto when = std::chrono::sys_time<std::chrono::duration<double>>(
            std::chrono::duration<double>(queue.now().adding(-secondsAgo).secondsSince1970));
        fs::last_write_time(
            folder / name,
            std::chrono::file_clock::from_sys(std::chrono::time_point_cast<std::chrono::system_clock::duration>(when)));
    };
    writtenAt("aborted.part", 2 * 86400);  // a download the browser never finished
    writtenAt("fresh.crdownload", 10);
    watchFolder();
    EXPECT_EQ(names(), std::vector<std::string>{"fresh"});

    // Nobody writes to it any more: gone a few minutes after its last write, and the wing with it.
    queue.advance(DownloadFolderState::kStaleSeconds - 10 - 0.5);
    EXPECT_EQ(names(), std::vector<std::string>{"fresh"});
    ASSERT_TRUE(center.activity("downloads"));
    queue.advance(1);
    EXPECT_TRUE(names().empty());
    EXPECT_FALSE(center.activity("downloads"));
    EXPECT_FALSE(service->lastFinished().value()) << "dropped, not finished";

    // Written to again, a leftover is a download once more, for as long as it is written to.
    watcher.send({{Kind::modified, "aborted.part", {}}});
    EXPECT_EQ(names(), std::vector<std::string>{"aborted"});
    for (int i = 0; i < 4; ++i) {
        queue.advance(DownloadFolderState::kStaleSeconds / 2);
        watcher.send({{Kind::modified, "aborted.part", {}}});
    }
    queue.advance(DownloadFolderState::kStaleSeconds - 1);
    EXPECT_EQ(names(), std::vector<std::string>{"aborted"});
    queue.advance(1.5);
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(queue.pendingCount(), 0) << "nothing left to wake up for";
}

TEST_F(DownloadsServiceTest, ANewFolderEmptiesTheListFirst) {
    FakeFolderWatcher watcher;
    make(watcher);
    writeFile("old.part", 5);
    watchFolder();
    EXPECT_EQ(names(), std::vector<std::string>{"old"}) << "a download under way when watching begins";
    ASSERT_TRUE(center.activity("downloads"));

    const auto other = folder / "other";
    fs::create_directories(other);
    chosen = other;
    service->chooseFolder();
    EXPECT_EQ(settings.downloadsFolder.value(), DownloadsService::bookmark(other));
    queue.runDue();
    EXPECT_TRUE(names().empty());
    EXPECT_FALSE(center.activity("downloads"));
    EXPECT_EQ(service->folder().value(), other);
    EXPECT_EQ(watcher.watched, (std::vector<fs::path>{folder, other}));

    watcher.send({{Kind::renamed, "old.part", "old"}});
    EXPECT_FALSE(service->lastFinished().value()) << "the old folder's downloads are forgotten";

    settings.downloadsFolder.set(std::nullopt);
    queue.runDue();
    EXPECT_FALSE(service->folder().value());
    EXPECT_FALSE(watcher.isWatching());

    settings.downloadsFolder.set(DownloadsService::bookmark(folder / "missing"));
    queue.runDue();
    EXPECT_FALSE(service->folder().value()) << "a folder that is gone is not watched";
}

}  // namespace
