#include "tests/Services/Clipboard/ClipboardTestSupport.h"

#include "IslandCore/Clipboard/ClipboardSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <fstream>
#include <mutex>

namespace {

using namespace ClipboardTesting;
namespace fs = std::filesystem;

using Strings = std::vector<std::string>;

PasteboardContents textContents(const std::string& text) {
    PasteboardContents c;
    c.text = text;
    return c;
}

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

struct Scenario {
    const char* name;
    std::function<void(ClipboardFixture&)> run;
};

TEST(ClipboardServiceTests, RecordsWhatOtherApplicationsCopyAndClearsTheClipboardWhenAsked) {
    const Scenario scenarios[] = {
        {"the same text twice leaves one entry with the second copy's id, time and source",
         [](ClipboardFixture& f) {
             f.copiedText("hello", "a");
             f.copiedText("other", "a");
             const UUID firstID = f.entries()[1].id;
             f.copiedText("hello", "b");
             ASSERT_EQ(f.texts(), (Strings{"hello", "other"}));
             EXPECT_NE(f.entries()[0].id, firstID);
             EXPECT_EQ(f.entries()[0].sourceBundleID, "b");
             EXPECT_EQ(f.entries()[0].copiedAt, f.shelf.queue.now());
             EXPECT_EQ(f.entries()[0].kind, ClipboardEntry::Kind::text);
             EXPECT_EQ(f.entries()[0].contentHash, "b7cbf8cf7d4d67da");
         }},
        {"excluded applications and ignored types record nothing and arm no clear",
         [](ClipboardFixture& f) {
             f.shelf.settings.clipboardAutoClear.set(30);
             f.copiedText("secret", "org.keepassxc.KeePassXC");
             PasteboardContents c = textContents("pw");
             f.copied(c, "firefox", {"org.nspasteboard.ConcealedType"});
             EXPECT_TRUE(f.entries().empty());
             f.shelf.queue.advance(31);
             EXPECT_EQ(f.pasteboard.clears, 0);
         }},
        {"paused copies are not recorded, not even after resuming",
         [](ClipboardFixture& f) {
             f.shelf.settings.clipboardPaused.set(true);
             f.copiedText("while paused");
             f.shelf.settings.clipboardPaused.set(false);
             f.shelf.queue.advance(1);
             EXPECT_TRUE(f.entries().empty());
             f.copiedText("later");
             EXPECT_EQ(f.texts(), Strings{"later"});
         }},
        {"what was copied while stopped is not recorded",
         [](ClipboardFixture& f) {
             f.service->stop();
             f.copiedText("between");
             f.service->start();
             f.shelf.queue.advance(1);
             EXPECT_TRUE(f.entries().empty());
         }},
        {"disabled: nothing recorded, the lock clear still happens",
         [](ClipboardFixture& f) {
             f.shelf.settings.clipboardEnabled.set(false);
             f.shelf.settings.clipboardClearOnLock.set(true);
             f.copiedText("x");
             EXPECT_TRUE(f.entries().empty());
             f.session.sendLock(true);
             EXPECT_EQ(f.pasteboard.clears, 1);
             EXPECT_TRUE(f.quiet(f.pasteboard.changeCount()));
         }},
        {"image with a link text: image; plain text with an image: text; blank text with an image: nothing",
         [](ClipboardFixture& f) {
             f.copied(pngContents("PNG1", "https://example.com/a.png"));
             ASSERT_EQ(f.entries().size(), 1u);
             EXPECT_EQ(f.entries()[0].kind, ClipboardEntry::Kind::image);
             EXPECT_EQ(f.entries()[0].imageFile, pngName("PNG1"));
             EXPECT_EQ(f.entries()[0].contentHash, "img:" + ClipboardService::imageKey("PNG1"));
             EXPECT_EQ(readText(f.service->imageFolder() / pngName("PNG1")), "PNG1");
             f.copied(pngContents("PNG2", "just words"));
             EXPECT_EQ(f.entries()[0].kind, ClipboardEntry::Kind::text);
             f.copied(pngContents("PNG3", " \n\t"));
             EXPECT_EQ(f.entries().size(), 2u);
         }},
        {"files with their names as text and an icon: files",
         [](ClipboardFixture& f) {
             PasteboardContents c = pngContents("ICON", "a.txt\nb.txt");
             c.urls = {URL::fileURL("/tmp/a.txt"), URL::fileURL("/tmp/b.txt")};
             f.copied(c);
             ASSERT_EQ(f.entries().size(), 1u);
             EXPECT_EQ(f.entries()[0].kind, ClipboardEntry::Kind::files);
             EXPECT_EQ(f.entries()[0].filePaths, (Strings{"/tmp/a.txt", "/tmp/b.txt"}));
             EXPECT_EQ(f.entries()[0].contentHash,
                       ClipboardSupport::hash(Strings{"files", "/tmp/a.txt", "/tmp/b.txt"}));
             EXPECT_FALSE(f.entries()[0].text);
         }},
        {"an oversized PNG falls back to the TIFF; an oversized conversion gives the link instead",
         [](ClipboardFixture& f) {
             PasteboardContents big;
             big.png = std::vector<std::uint8_t>(ClipboardService::kMaxPNGBytes + 1, 'p');
             f.copied(big, "gimp", {}, bytes("TIFF:small"));
             ASSERT_EQ(f.entries().size(), 1u);
             EXPECT_EQ(f.entries()[0].imageFile, pngName("small"));
             std::vector<std::uint8_t> hugeTIFF = bytes("TIFF:");
             hugeTIFF.resize(ClipboardService::kMaxPNGBytes + 10, 'q');
             f.copied(textContents("https://example.com"), "firefox", {}, hugeTIFF);
             EXPECT_EQ(f.entries()[0].kind, ClipboardEntry::Kind::link);
         }},
        {"a text of exactly 1,000,000 bytes is recorded, one more byte is not",
         [](ClipboardFixture& f) {
             f.copiedText(std::string(ClipboardService::kMaxTextBytes + 1, 'b'));
             EXPECT_TRUE(f.entries().empty());
             f.copiedText(std::string(ClipboardService::kMaxTextBytes, 'a'));
             EXPECT_EQ(f.entries().size(), 1u);
         }},
        {"auto-clear 30 s: copies at 0 and 10 clear at 40; the clear is quiet and leaves the history",
         [](ClipboardFixture& f) {
             f.shelf.settings.clipboardAutoClear.set(30);
             f.copiedText("one");  // seen at 0.5
             f.shelf.queue.advance(9.5);
             f.copiedText("two");  // seen at 10.5
             f.shelf.queue.advance(29.9);
             EXPECT_EQ(f.pasteboard.clears, 0);
             f.shelf.queue.advance(0.2);
             EXPECT_EQ(f.pasteboard.clears, 1);
             EXPECT_TRUE(f.pasteboard.contents().isEmpty());
             EXPECT_TRUE(f.quiet(f.pasteboard.changeCount()));
             f.shelf.queue.advance(1);
             EXPECT_EQ(f.texts(), (Strings{"two", "one"}));
         }},
        {"copying back arms nothing, and the armed clear then finds another change count",
         [](ClipboardFixture& f) {
             f.shelf.settings.clipboardAutoClear.set(30);
             f.copiedText("one");
             f.copiedText("two");
             f.shelf.queue.advance(5);
             EXPECT_TRUE(f.service->copy(f.entries()[1], false));
             f.shelf.queue.advance(60);
             EXPECT_EQ(f.pasteboard.clears, 1);  // only copy's own clear
             EXPECT_EQ(f.pasteboard.contents().text, "one");
             EXPECT_EQ(f.texts(), (Strings{"one", "two"}));
         }},
        {"an excluded copy inside the delay leaves the clear armed, which then does nothing",
         [](ClipboardFixture& f) {
             f.shelf.settings.clipboardAutoClear.set(30);
             f.copiedText("one");
             f.copiedText("pw", "org.keepassxc.keepassxc");
             f.shelf.queue.advance(40);
             EXPECT_EQ(f.pasteboard.clears, 0);
             EXPECT_EQ(f.pasteboard.contents().text, "pw");
         }},
        {"sleep clears the clipboard when asked, quietly, and records nothing",
         [](ClipboardFixture& f) {
             f.copiedText("one");
             f.session.sendSleep(true);
             EXPECT_EQ(f.pasteboard.clears, 0);
             f.shelf.settings.clipboardClearOnSleep.set(true);
             f.session.sendSleep(true);
             EXPECT_EQ(f.pasteboard.clears, 1);
             EXPECT_TRUE(f.quiet(f.pasteboard.changeCount()));
             f.shelf.queue.advance(1);
             EXPECT_EQ(f.texts(), Strings{"one"});
         }},
        {"copy: an image without its file fails and leaves the clipboard empty; a plain link is only text",
         [](ClipboardFixture& f) {
             f.copied(pngContents("PNG"));
             f.shelf.queue.advance(1.0);  // saved, for the new service to read
             fs::remove(f.service->imageFolder() / pngName("PNG"));
             f.makeService();
             f.service->start();
             EXPECT_FALSE(f.service->copy(f.entries()[0], false));
             EXPECT_TRUE(f.pasteboard.contents().isEmpty());
             f.copiedText("https://example.com/x");
             EXPECT_TRUE(f.service->copy(f.entries()[0], true));
             EXPECT_TRUE(f.pasteboard.contents().urls.empty());
             EXPECT_TRUE(f.service->copy(f.entries()[0], false));
             ASSERT_EQ(f.pasteboard.contents().urls.size(), 1u);
             EXPECT_EQ(f.pasteboard.contents().text, "https://example.com/x");
             f.shelf.queue.advance(1);  // our own writes are not recorded
             EXPECT_EQ(f.entries().size(), 2u);
         }},
        {"choose as plain text with direct paste pastes the paths and restores the clipboard; history unchanged",
         [](ClipboardFixture& f) {
             f.shelf.settings.clipboardDirectPaste.set(true);
             PasteboardContents files;
             files.urls = {URL::fileURL("/tmp/a.txt"), URL::fileURL("/tmp/b.txt")};
             f.copied(files);
             f.copiedText("previous");
             const auto before = f.entries();
             f.service->choose(f.entries()[1], true);
             EXPECT_EQ(f.pasteboard.contents().text, "/tmp/a.txt\n/tmp/b.txt");
             f.shelf.queue.advance(0.6);
             EXPECT_EQ(f.keystrokes.posted, std::vector<PasteChord>{PasteChord::controlV});
             EXPECT_EQ(f.pasteboard.contents().text, "previous");
             EXPECT_TRUE(f.quiet(f.pasteboard.changeCount()));
             f.shelf.queue.advance(1);
             EXPECT_EQ(f.entries(), before);
         }},
        {"choose without trust only copies; with trust and not plain it copies and pastes",
         [](ClipboardFixture& f) {
             f.shelf.settings.clipboardDirectPaste.set(true);
             f.copiedText("a");
             f.copiedText("b");
             f.pasteAllowed = false;
             f.service->choose(f.entries()[1], false);
             f.shelf.queue.advance(1);
             EXPECT_TRUE(f.keystrokes.posted.empty());
             EXPECT_EQ(f.texts(), (Strings{"a", "b"}));
             f.pasteAllowed = true;
             f.service->choose(f.entries()[1], false);
             f.shelf.queue.advance(1);
             EXPECT_EQ(f.keystrokes.posted.size(), 1u);
             EXPECT_EQ(f.pasteboard.contents().text, "b");
         }},
        {"clearing keeps pinned entries and their images and deletes the others' images",
         [](ClipboardFixture& f) {
             f.copied(pngContents("KEEP"));
             f.service->togglePin(f.entries()[0]);
             f.copied(pngContents("GONE"));
             f.copiedText("text");
             f.service->clearHistory();
             EXPECT_EQ(f.texts(), Strings{pngName("KEEP")});
             EXPECT_TRUE(f.entries()[0].isPinned);
             EXPECT_TRUE(fs::exists(f.service->imageFolder() / pngName("KEEP")));
             EXPECT_FALSE(fs::exists(f.service->imageFolder() / pngName("GONE")));
             // Saved at once.
             EXPECT_EQ(nlohmann::json::parse(readText(f.service->historyFile())).size(), 1u);
         }},
        {"delete and eviction remove the PNG with the save that drops its entry; a new copy of the same image keeps "
         "it",
         [](ClipboardFixture& f) {
             f.shelf.settings.clipboardLimit.set(2);
             f.copied(pngContents("A"));
             f.copiedText("x");
             f.copied(pngContents("A"));
             EXPECT_TRUE(fs::exists(f.service->imageFolder() / pngName("A")));
             f.service->remove(f.entries()[0]);
             f.shelf.queue.advance(ClipboardService::kSaveDelay);
             EXPECT_FALSE(fs::exists(f.service->imageFolder() / pngName("A")));
             f.copied(pngContents("B"));
             f.copiedText("y");
             f.copiedText("z");
             EXPECT_EQ(f.texts(), (Strings{"z", "y"}));
             f.shelf.queue.advance(ClipboardService::kSaveDelay);
             EXPECT_FALSE(fs::exists(f.service->imageFolder() / pngName("B")));
         }},
        {"saves one second after the last change, then on stop; file 0600, folder 0700",
         [](ClipboardFixture& f) {
             f.copied(pngContents("P"));  // recorded by the poll that ends copied()
             f.shelf.queue.advance(0.9);
             EXPECT_FALSE(fs::exists(f.service->historyFile()));
             f.shelf.queue.advance(0.2);
             ASSERT_TRUE(fs::exists(f.service->historyFile()));
             EXPECT_EQ(modeOf(f.service->historyFile()), 0600u);
             EXPECT_EQ(modeOf(f.service->imageFolder()), 0700u);
             EXPECT_EQ(modeOf(f.service->imageFolder() / pngName("P")), 0600u);
             f.copiedText("t");
             f.service->stop();
             EXPECT_EQ(nlohmann::json::parse(readText(f.service->historyFile())).size(), 2u);
             f.makeService();
             f.service->start();
             EXPECT_EQ(f.texts(), (Strings{"t", pngName("P")}));
         }},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        ClipboardFixture f;
        f.service->start();
        scenario.run(f);
    }
}

TEST(ClipboardServiceTests, AnUnreadableHistoryIsLoggedAndKeptUnderANumberedNameAtTheNextSave) {
    ClipboardFixture f;
    const fs::path file = f.service->historyFile();
    // Not entries, cut short, a whole history followed by more, no list, empty.
    const std::vector<std::string> damaged{R"([{"id":"00000000-0000-0000-0000-000000000001","kind":"video"}])", "[{",
                                           "[]x", R"({"id":1})", ""};
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes);
        f.makeService();
        fs::create_directories(file.parent_path());
        std::ofstream(file) << bytes;
        f.service->start();
        EXPECT_TRUE(f.entries().empty());
        const auto logged = f.shelf.logs.messages("app");
        ASSERT_FALSE(logged.empty());
        EXPECT_TRUE(logged.back().starts_with("clipboard.json could not be used (")) << logged.back();
        EXPECT_EQ(readText(file), bytes) << "kept until the next save";
        f.copiedText("new");
        f.shelf.queue.advance(1.0);
        EXPECT_EQ(nlohmann::json::parse(readText(file))[0]["text"], "new");
        EXPECT_NE(f.shelf.logs.messages("app").back().find("moved it to clipboard.json.unreadable-"),
                  std::string::npos);
        f.service->stop();
    }
    // No damaged history replaced one kept before.
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with("clipboard.json.unreadable-"))
            kept.push_back(readText(entry.path()));
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> expected = damaged;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected);
}

// A history of `count` text entries of about `bytes` bytes each, with
// escapes and characters of every UTF-8 length, so that strings and escapes
// straddle the chunks of the read.
std::vector<ClipboardEntry> largeHistory(int count, std::size_t bytes) {
    std::vector<ClipboardEntry> list;
    const std::string piece = "line \"quoted\"\ttab é € 😀\n";
    for (int i = 0; i < count; ++i) {
        ClipboardEntry entry;
        char id[37];
        std::snprintf(id, sizeof id, "00000000-0000-0000-0000-%012d", i + 1);
        entry.id = *UUID::parse(id);
        entry.kind = ClipboardEntry::Kind::text;
        entry.copiedAt = Date::fromSecondsSince1970(1767225600.0 - i * 0.5);
        std::string text = std::to_string(i) + ": ";
        while (text.size() < bytes) text += piece;
        entry.text = std::move(text);
        entry.sourceBundleID = i % 2 ? std::optional<std::string>("org.gnome.TextEditor") : std::nullopt;
        entry.isPinned = i % 7 == 0;
        entry.contentHash = "h" + std::to_string(i);
        list.push_back(std::move(entry));
    }
    return list;
}

void writeHistory(const fs::path& file, const std::vector<ClipboardEntry>& list) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << ClipboardEntry::listToJson(list).dump();
}

TEST(ClipboardServiceTests, AHistoryReadInChunksInTheBackgroundGivesExactlyTheEntriesWritten) {
    ClipboardFixture f;
    const auto written = largeHistory(24, 150'000);  // about 3.5 chunks
    writeHistory(f.service->historyFile(), written);
    std::atomic<std::size_t> chunks{0};
    f.loadInBackground = true;
    f.historyChunkRead = [&chunks](std::size_t n) { chunks = n; };
    f.makeService();
    f.service->start();
    ASSERT_TRUE(f.shelf.queue.runUntil([&f] { return f.service->isLoaded(); }, 120));
    EXPECT_GE(chunks.load(), 4u);
    EXPECT_EQ(f.entries(), written);
    EXPECT_TRUE(f.shelf.logs.messages("app").empty());
    // What arrives after the read is recorded on top of it.
    f.copiedText("new");
    ASSERT_EQ(f.entries().size(), written.size() + 1);
    EXPECT_EQ(f.texts()[0], "new");
    f.service->stop();
}

// Stopping (the quit stops every section) while the history is read ends the
// read before the next chunk: the reader is held inside its first chunk until
// the stop was made, then must take no further one. Nothing is loaded, logged
// or moved aside, and the next start reads the file whole.
TEST(ClipboardServiceTests, StoppingDuringAHistoryReadEndsItBeforeTheNextChunk) {
    ClipboardFixture f;
    const auto written = largeHistory(24, 150'000);
    writeHistory(f.service->historyFile(), written);
    std::mutex mutex;
    std::condition_variable changed;
    bool inFirstChunk = false, released = false;
    std::vector<std::size_t> taken;
    f.loadInBackground = true;
    f.historyChunkRead = [&](std::size_t n) {
        std::unique_lock lock(mutex);
        taken.push_back(n);
        if (n != 1) return;
        inFirstChunk = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    };
    f.makeService();
    f.service->start();
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(120), [&] { return inFirstChunk; }));
    }
    f.service->stop();
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    f.service.reset();  // waits for the reader
    EXPECT_EQ(taken, (std::vector<std::size_t>{1}));
    EXPECT_TRUE(f.shelf.logs.messages("app").empty());

    f.historyChunkRead = nullptr;
    f.makeService();
    EXPECT_FALSE(f.service->isLoaded());
    f.service->start();
    ASSERT_TRUE(f.shelf.queue.runUntil([&f] { return f.service->isLoaded(); }, 120));
    EXPECT_EQ(f.entries(), written);
    f.service->stop();
}

// A read that cannot look at its cancel for a while (inside one huge text the
// parser copies without a pause) holds up neither the stop nor the service's
// end: the reader is held inside its first chunk until both returned. The
// read let go takes no further chunk and hands nothing back, the file stays
// as it was, and the next start reads it whole.
TEST(ClipboardServiceTests, AReadThatCannotStopYetHoldsUpNeitherTheStopNorTheEnd) {
    ClipboardFixture f;
    const auto written = largeHistory(24, 150'000);
    writeHistory(f.service->historyFile(), written);
    const std::string stored = readText(f.service->historyFile());
    // Shared with the reader, which may outlive this test when it fails.
    struct Hold {
        std::mutex mutex;
        std::condition_variable changed;
        bool inFirstChunk = false, released = false;
        std::vector<std::size_t> taken;
        void release() {
            std::lock_guard lock(mutex);
            released = true;
            changed.notify_all();
        }
    };
    auto hold = std::make_shared<Hold>();
    f.loadInBackground = true;
    f.historyChunkRead = [hold](std::size_t n) {
        std::unique_lock lock(hold->mutex);
        hold->taken.push_back(n);
        if (n != 1) return;
        hold->inFirstChunk = true;
        hold->changed.notify_all();
        hold->changed.wait(lock, [&] { return hold->released; });
    };
    f.makeService();
    f.service->start();
    {
        std::unique_lock lock(hold->mutex);
        ASSERT_TRUE(hold->changed.wait_for(lock, std::chrono::seconds(120), [&] { return hold->inFirstChunk; }));
    }
    std::future<void> ended = std::async(std::launch::async, [&f] {
        f.service->stop();
        f.service.reset();
    });
    const bool endedWhileHeld = ended.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    hold->release();
    ended.wait();
    EXPECT_TRUE(endedWhileHeld) << "the quit waited for a read that could not stop yet";
    EXPECT_TRUE(f.shelf.logs.messages("app").empty());

    f.historyChunkRead = nullptr;
    f.makeService();
    f.service->start();
    ASSERT_TRUE(f.shelf.queue.runUntil([&f] { return f.service->isLoaded(); }, 120));
    EXPECT_EQ(f.entries(), written);
    f.service->stop();
    EXPECT_EQ(readText(f.service->historyFile()), stored);
    std::lock_guard lock(hold->mutex);
    EXPECT_EQ(hold->taken, (std::vector<std::size_t>{1})) << "the read let go went on";
}

TEST(ClipboardServiceTests, AnUnchangedHistoryIsNotWrittenAgainAtStop) {
    ClipboardFixture f;
    f.service->start();
    f.copiedText("kept");
    f.service->stop();
    const auto written = fs::last_write_time(f.service->historyFile());
    fs::last_write_time(f.service->historyFile(), written - std::chrono::hours(1));
    f.makeService();
    f.service->start();
    EXPECT_EQ(f.texts(), Strings{"kept"});
    f.service->stop();
    EXPECT_EQ(fs::last_write_time(f.service->historyFile()), written - std::chrono::hours(1));
}

TEST(ClipboardServiceTests, ClearingBeforeAnyStartLoadsTheHistoryFirst) {
    ClipboardFixture f;
    f.service->start();
    f.copiedText("pinned");
    f.service->togglePin(f.entries()[0]);
    f.copiedText("loose");
    f.service->stop();
    f.makeService();
    f.service->clearHistory();
    EXPECT_EQ(f.texts(), Strings{"pinned"});
    EXPECT_EQ(nlohmann::json::parse(readText(f.service->historyFile())).size(), 1u);
}

TEST(ClipboardServiceTests, OnlyImageFileNamesOfItsOwnFormReachTheFileSystem) {
    ClipboardFixture f;
    f.service->start();
    const fs::path outside = f.shelf.support.path() / "victim.png";
    std::ofstream(outside) << "keep";
    ClipboardEntry forged;
    forged.kind = ClipboardEntry::Kind::image;
    forged.imageFile = "../victim.png";
    forged.contentHash = "img:forged";
    EXPECT_EQ(f.service->image(forged), nullptr);
    f.service->remove(forged);
    EXPECT_TRUE(fs::exists(outside));

    // The key of every image: its size and the SHA-256 of its bytes.
    const std::string abc = "3-ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    EXPECT_EQ(ClipboardService::imageKey("abc"), abc);
    std::string upper = abc;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return static_cast<char>(std::toupper(c)); });
    const std::pair<std::string, bool> names[] = {
        {abc + ".png", true},
        {upper + ".png", false},
        {abc.substr(0, abc.size() - 1) + ".png", false},
        {abc + "0.png", false},
        {abc.substr(1) + ".png", false},
        {abc + ".png.tmp-1-0", false},
        // The sampled keys of older histories.
        {"3-e16801510db89efd.png", true},
        {"0-14650fb0739d0383.png", true},
        {"3-E16801510DB89EFD.png", false},
        {"-e16801510db89efd.png", false},
        {"3-e16801510db89ef.png", false},
        {"x3-e16801510db89efd.png", false},
        {"3-e16801510db89efd.png/..", false},
        {"3-e16801510db89efd.pngx", false},
    };
    for (const auto& [name, valid] : names) EXPECT_EQ(ClipboardService::isImageFileName(name), valid) << name;
}

TEST(ClipboardServiceTests, ADifferentImageUnderAnExistingKeyRewritesTheFile) {
    ClipboardFixture f;
    f.service->start();
    fs::create_directories(f.service->imageFolder());
    std::ofstream(f.service->imageFolder() / pngName("REAL")) << "STALE";
    f.copied(pngContents("REAL"));
    EXPECT_EQ(readText(f.service->imageFolder() / pngName("REAL")), "REAL");
    ASSERT_TRUE(f.service->image(f.entries()[0]));
    EXPECT_EQ(*f.service->image(f.entries()[0]), bytes("REAL"));
}

TEST(ClipboardServiceTests, AddsEntriesToTheShelf) {
    ClipboardFixture f;
    f.service->start();
    const fs::path a = ShelfTesting::writeFile(f.shelf.files / "a.txt");
    const fs::path b = ShelfTesting::writeFile(f.shelf.files / "b.txt");
    f.copiedText("https://example.com");
    f.service->addToShelf(f.entries()[0]);
    f.copied(pngContents("IMG"));
    f.service->addToShelf(f.entries()[0]);
    PasteboardContents files;
    files.urls = {URL::fileURL(a), URL::fileURL(b)};
    f.copied(files);
    f.service->addToShelf(f.entries()[0]);
    const auto& items = f.shelf.service().items().value();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, ShelfItem::Kind::batch);
    EXPECT_EQ(items[0].children->size(), 2u);
    EXPECT_TRUE(items[1].ownedCopy);
    EXPECT_EQ(items[2].kind, ShelfItem::Kind::link);
}

// The history's own search index follows every change of the list: after each
// step the service's search gives what a fresh search of the list gives, and
// only entries that arrived (or came back from the file at a restart) were
// folded, each once.
TEST(ClipboardServiceTests, TheSearchIndexFollowsEveryChangeOfTheHistoryAndRestarts) {
    ClipboardFixture f;
    f.service->start();
    auto named = [&f](const std::string& text) {
        for (const auto& e : f.entries())
            if (e.text == text) return e;
        ADD_FAILURE() << "no entry " << text;
        return ClipboardEntry{};
    };
    PasteboardContents report;
    report.urls = {URL::fileURL("/home/u/Papers/Report Final.pdf")};

    struct Query {
        const char* query;
        Strings expected;  // texts of the results, "files" for a files entry
    };
    struct Step {
        const char* what;
        std::function<void()> run;
        std::int64_t folds;  // the service's fold count after the step and after its searches
        std::vector<Query> queries;
    };
    const Step steps[] = {
        {"three copies",
         [&] {
             f.copiedText("Grüße aus Köln");
             f.copiedText("alpha beta");
             f.copiedText("Résumé draft");
         },
         3,
         {{"KOLN", {"Grüße aus Köln"}},
          {"resume", {"Résumé draft"}},
          {"", {"Résumé draft", "alpha beta", "Grüße aus Köln"}}}},
        {"pinning the oldest folds nothing and lists it first",
         [&] { f.service->togglePin(named("Grüße aus Köln")); },
         3,
         {{"", {"Grüße aus Köln", "Résumé draft", "alpha beta"}},
          {"a", {"Grüße aus Köln", "Résumé draft", "alpha beta"}}}},
        {"the same text copied again replaces its entry",
         [&] { f.copiedText("alpha beta"); },
         4,
         {{"beta", {"alpha beta"}}, {"", {"Grüße aus Köln", "alpha beta", "Résumé draft"}}}},
        {"files are found by their last path component",
         [&] { f.copied(report); },
         5,
         {{"report final", {"files"}}, {"papers", {}}}},
        {"a removed entry is no longer found",
         [&] { f.service->remove(named("alpha beta")); },
         5,
         {{"alpha", {}}, {"", {"Grüße aus Köln", "files", "Résumé draft"}}}},
        {"putting an entry back moves it up without folding",
         [&] { f.service->copy(named("Résumé draft"), false); },
         5,
         {{"", {"Grüße aus Köln", "Résumé draft", "files"}}, {"DRAFT", {"Résumé draft"}}}},
        {"clearing keeps only the pinned entry",
         [&] { f.service->clearHistory(); },
         5,
         {{"draft", {}}, {"report", {}}, {"", {"Grüße aus Köln"}}}},
        {"a copy after clearing",
         [&] { f.copiedText("second draft"); },
         6,
         {{"draft", {"second draft"}}, {"", {"Grüße aus Köln", "second draft"}}}},
        {"a restart folds what it reads once",
         [&] {
             f.service->stop();
             f.makeService();
             f.service->start();
             // Read but not folded yet: the first search folds what it needs, the queue nothing more.
             EXPECT_EQ(f.service->searchFoldCount(), 0);
             EXPECT_EQ(f.service->search("second").size(), 1u);
             f.shelf.queue.runDue();
         },
         2,
         {{"köln", {"Grüße aus Köln"}}, {"DRAFT", {"second draft"}}, {"", {"Grüße aus Köln", "second draft"}}}},
        {"unpinning after the restart",
         [&] { f.service->togglePin(named("Grüße aus Köln")); },
         2,
         {{"", {"second draft", "Grüße aus Köln"}}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        // Folded ahead of the search, which then folds nothing.
        EXPECT_EQ(f.service->searchFoldCount(), step.folds);
        const auto& list = f.entries();
        for (const auto& q : step.queries) {
            SCOPED_TRACE(q.query);
            Strings texts;
            std::vector<ClipboardEntry> found;
            for (size_t i : f.service->search(q.query)) {
                found.push_back(list.at(i));
                texts.push_back(list[i].text.value_or("files"));
            }
            EXPECT_EQ(texts, q.expected);
            EXPECT_EQ(found, ClipboardSupport::search(list, q.query));
        }
        EXPECT_EQ(f.service->searchFoldCount(), step.folds);
    }
}

TEST(ClipboardServiceTests, AnnouncedChangesAreRecordedAsTheyComeWithNoPolling) {
    ClipboardFixture f;
    f.pasteboard.announceOn = &f.shelf.queue;
    f.service->start();
    EXPECT_FALSE(f.service->isPolling());
    const Date started = f.shelf.queue.now();
    PasteboardContents c;
    c.text = "announced";
    f.pasteboard.set(c);
    f.shelf.queue.runDue();
    ASSERT_EQ(f.texts(), Strings{"announced"});
    EXPECT_EQ(f.shelf.queue.now(), started);

    // Our own writes are announced by nobody and recorded by nobody; the
    // next change of another application is.
    f.service->copy(f.entries()[0], false);
    c.text = "next";
    f.pasteboard.set(c);
    f.shelf.queue.runDue();
    EXPECT_EQ(f.texts(), (Strings{"next", "announced"}));

    f.service->stop();
    c.text = "while stopped";
    f.pasteboard.set(c);
    f.shelf.queue.runDue();
    f.service->start();
    f.shelf.queue.runDue();
    EXPECT_EQ(f.texts(), (Strings{"next", "announced"}));
}

TEST(ClipboardServiceTests, ACopyWhoseOwnerChangesWhileItIsReadGivesWayToTheNewCopy) {
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "announced" : "polled");
        ClipboardFixture f;
        if (announced) f.pasteboard.announceOn = &f.shelf.queue;
        f.service->start();
        // A slow image's owner is replaced while its image is read; the new
        // owner answers the image request with its text.
        bool replaced = false;
        f.pasteboard.onRead = [&](std::string_view type) {
            if (type != PasteboardType::png || replaced) return;
            replaced = true;
            f.pasteboard.set(pngContents("the new copy", "the new copy"));
        };
        f.pasteboard.set(pngContents("\x89PNG slow", "https://example.com/slow.png"));
        f.shelf.queue.advance(ClipboardService::kPollInterval);
        f.shelf.queue.advance(ClipboardService::kPollInterval);
        EXPECT_TRUE(replaced);
        EXPECT_EQ(f.texts(), Strings{"the new copy"});
        EXPECT_FALSE(fs::exists(f.service->imageFolder() / pngName("the new copy")));
    }
}

// The pasteboard reads on a thread of its own, so copies come while one is
// read: one capture at a time, the newest copy recorded once the one under
// way ends, nothing recorded of a capture that ends after the stop or after
// recording was turned off.
TEST(ClipboardServiceTests, CopiesThatComeWhileOneIsReadEndWithTheNewestRecorded) {
    const struct {
        const char* what;
        std::function<void(ClipboardFixture&)> meanwhile;
        Strings recorded;
        std::size_t readsStarted;
    } cases[] = {
        {"two more copies", [](ClipboardFixture& f) { f.copiedText("second"), f.copiedText("third"); },
         Strings{"third"}, 2},
        {"the service stops", [](ClipboardFixture& f) { f.service->stop(); }, Strings{}, 1},
        {"recording is paused", [](ClipboardFixture& f) { f.shelf.settings.clipboardPaused.set(true); }, Strings{}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClipboardFixture f;
        f.pasteboard.holdReads = true;
        f.service->start();
        f.copiedText("first");
        ASSERT_EQ(f.pasteboard.heldReads(), 1u);
        c.meanwhile(f);
        EXPECT_EQ(f.pasteboard.heldReads(), 1u) << "one capture at a time";
        std::size_t started = 0;
        while (f.pasteboard.heldReads() > 0) {
            ++started;
            f.pasteboard.finishReads();
        }
        EXPECT_EQ(started, c.readsStarted);
        EXPECT_EQ(f.texts(), c.recorded);
    }
}

// An image's file belongs to the entry recorded with it: what the main queue
// does while a copy is read (a backend's reading thread hands the copy over
// later) neither deletes the file of the entry recorded next nor leaves one
// behind for a copy that is not recorded.
TEST(ClipboardServiceTests, AnImageFileIsWrittenForItsEntryAndLeftByNoCopyThatIsNotRecorded) {
    const struct {
        const char* what;
        const char* image;  // copied after "A" was recorded
        std::function<void(ClipboardFixture&)> meanwhile;
    } cases[] = {
        {"the same image's older entry is deleted", "A",
         [](ClipboardFixture& f) { f.service->remove(f.entries()[0]); }},
        {"the history is cleared", "A", [](ClipboardFixture& f) { f.service->clearHistory(); }},
        {"recording is paused", "B", [](ClipboardFixture& f) { f.shelf.settings.clipboardPaused.set(true); }},
        {"the service stops", "B", [](ClipboardFixture& f) { f.service->stop(); }},
    };
    for (const bool held : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (held ? ", read on a thread" : ", read in place"));
            ClipboardFixture f;
            f.service->start();
            f.copied(pngContents("A"));
            ASSERT_EQ(f.texts(), Strings{pngName("A")});
            f.pasteboard.holdReads = held;
            f.pasteboard.afterRead = [&f, &c] {
                f.pasteboard.afterRead = nullptr;
                c.meanwhile(f);
            };
            f.copied(pngContents(c.image));
            while (f.pasteboard.heldReads() > 0) f.pasteboard.finishReads();
            f.shelf.queue.runDue();

            ASSERT_EQ(f.texts(), Strings{pngName("A")});
            ASSERT_TRUE(f.service->image(f.entries()[0])) << "the entry's image has no file";
            EXPECT_EQ(*f.service->image(f.entries()[0]), bytes("A"));
            Strings files;
            for (const auto& entry : fs::directory_iterator(f.service->imageFolder()))
                files.push_back(entry.path().filename().string());
            EXPECT_EQ(files, Strings{pngName("A")}) << "every file belongs to an entry";
        }
    }
}

// An image a capture left when the process was killed is removed once the
// history is read; the entries' own images stay.
TEST(ClipboardServiceTests, ImagesOfCapturesThatNeverEndedAreRemovedAtTheStart) {
    ClipboardFixture f;
    f.service->start();
    f.copied(pngContents("KEPT"));
    f.service->stop();
    const fs::path left = f.service->imageFolder() / (pngName("LEFT") + ".incoming");
    std::ofstream(left) << "LEFT";
    const fs::path usersOwn = f.service->imageFolder() / "notes.incoming";
    std::ofstream(usersOwn) << "not ours";
    f.makeService();
    f.service->start();
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(usersOwn)) << "only names of its own form are removed";
    ASSERT_EQ(f.texts(), Strings{pngName("KEPT")});
    EXPECT_TRUE(f.service->image(f.entries()[0]));
}

// In the application the history is encoded and written on a thread of its
// own; the service's end waits for it, so the last change is on disk
// whatever happened just before.
TEST(ClipboardServiceTests, AHistorySavedOnItsOwnThreadHoldsTheLastChangeOnceTheServiceEnds) {
    ClipboardFixture f;
    f.saveInBackground = true;
    f.makeService();
    f.service->start();
    for (const char* text : {"first", "second", "third"}) {
        f.copiedText(text);
        f.shelf.queue.advance(ClipboardService::kSaveDelay);
    }
    f.copiedText("just before the quit");
    f.service->stop();
    const fs::path file = f.service->historyFile();
    f.service.reset();
    const auto saved = nlohmann::json::parse(readText(file));
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[0]["text"], "just before the quit");
    EXPECT_EQ(saved[3]["text"], "first");
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

}  // namespace
