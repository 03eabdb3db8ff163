// The clipboard history's files: what recording a copy and saving the list
// share rather than copy, a history larger than any fixed limit would allow,
// what a save that fails half-way leaves, which image and temporary files the
// start after a kill leaves in the Clipboard folder, when an image's file goes,
// which images share one, and an image copied while its file cannot be
// written.

#include "tests/Services/Clipboard/ClipboardTestSupport.h"

#include "IslandCore/Clipboard/ClipboardSupport.h"
#include "tests/Support/FullDisk.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace ClipboardTesting;
namespace fs = std::filesystem;

using Strings = std::vector<std::string>;

// The names in `folder`, sorted.
Strings filesIn(const fs::path& folder) {
    Strings names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Where each entry's text bytes are.
std::vector<const char*> textAddresses(const std::vector<ClipboardEntry>& list) {
    std::vector<const char*> out;
    for (const auto& entry : list) out.push_back(entry.text ? entry.text->data() : nullptr);
    return out;
}

// The text of entry `i` of writeTextHistory's history: "<i>: " and a letter,
// `bytes` bytes in all.
std::string historyText(int i, std::size_t bytes) {
    std::string text = std::to_string(i) + ": ";
    text.resize(bytes, static_cast<char>('a' + i % 26));
    return text;
}

// Writes a clipboard.json of `count` text entries of `bytes` bytes each,
// newest first, an entry at a time.
void writeTextHistory(const fs::path& file, int count, std::size_t bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream history(file, std::ios::binary);
    history << '[';
    for (int i = 0; i < count; ++i) {
        char id[37];
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
        history << (i ? "," : "") << R"({"id":")" << id << R"(","kind":"text","copiedAt":)" << 1767225600 - i
                << R"(,"text":")" << historyText(i, bytes) << R"(","isPinned":false,"contentHash":"h)" << i << "\"}";
    }
    history << ']';
}

// Whether `file` holds exactly what the tree encoder gives for `list`
// (ClipboardEntry::listToJson(list).dump()), compared an entry at a time.
testing::AssertionResult holdsTreeEncoding(const fs::path& file, const std::vector<ClipboardEntry>& list) {
    std::ifstream in(file, std::ios::binary);
    std::size_t at = 0;
    const auto next = [&](const std::string& expected) {
        std::string read(expected.size(), '\0');
        in.read(read.data(), static_cast<std::streamsize>(read.size()));
        read.resize(static_cast<std::size_t>(in.gcount()));
        at += read.size();
        return read == expected;
    };
    if (!next("[")) return testing::AssertionFailure() << "no array at the start";
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!next((i ? "," : "") + list[i].toJson().dump()))
            return testing::AssertionFailure() << "entry " << i << " differs (near byte " << at << ")";
    if (!next("]")) return testing::AssertionFailure() << "no end of the array after the entries";
    if (in.peek() != std::char_traits<char>::eof()) return testing::AssertionFailure() << "more after the array";
    return testing::AssertionSuccess();
}

// A history of the longest texts the list keeps at its default limit:
// recording one more copy and saving the list copy no entry's text. The
// texts' bytes stay where they were before the copy, in the list announced
// and in the list the saver encodes (on its own thread, as in the
// application), and the file is byte for byte what the tree encoder writes.
TEST(ClipboardHistoryFilesTests, RecordingAndSavingAFullHistoryCopyNoEntrysText) {
    constexpr int kCount = 199;
    constexpr std::size_t kBytes = 950'000;
    ClipboardFixture f;
    writeTextHistory(f.service->historyFile(), kCount, kBytes);
    std::mutex mutex;
    std::vector<const char*> encoded;
    f.saveInBackground = true;
    f.historyEncoding = [&](const std::vector<ClipboardEntry>& list) {
        std::lock_guard lock(mutex);
        encoded = textAddresses(list);
    };
    f.makeService();
    f.service->start();
    ASSERT_EQ(f.entries().size(), std::size_t(kCount));
    const std::vector<const char*> before = textAddresses(f.entries());
    std::vector<const char*> announced;
    const Cancellable watching =
        f.service->entries().sink([&](const std::vector<ClipboardEntry>& list) { announced = textAddresses(list); });

    f.copiedText("a small copy");
    ASSERT_EQ(f.entries().size(), std::size_t(kCount + 1));
    EXPECT_EQ(f.entries()[0].text, "a small copy");
    std::vector<const char*> after = textAddresses(f.entries());
    EXPECT_EQ(announced, after);
    after.erase(after.begin());
    EXPECT_TRUE(after == before) << "the insert copied the texts of the entries before it";

    f.shelf.queue.advance(ClipboardService::kSaveDelay);
    const std::vector<ClipboardEntry> saved = f.entries();
    f.service->stop();
    f.service.reset();  // waits for the save
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(encoded == textAddresses(saved)) << "the save copied the texts it encodes";
    }
    EXPECT_TRUE(holdsTreeEncoding(f.shelf.support.path() / "clipboard.json", saved));
}

// A history within the limits but larger than any fixed bound on the file
// would take: 300 texts of the longest a copy may be (about 300 MB), with the
// history's size set to 500. It takes one more such copy, is saved, and a new
// service over the same folder (the restart) reads every entry back whole;
// nothing is refused or logged on the way. The copy comes through one poll and
// no other turn of the main queue, so the search index folds none of the texts
// and the test holds no more than the history.
TEST(ClipboardHistoryFilesTests, AHistoryOfThreeHundredOfTheLongestTextsIsSavedAndReadBackWhole) {
    constexpr int kCount = 300;
    constexpr std::size_t kBytes = ClipboardSupport::kMaxTextBytes;
    ClipboardFixture f;
    f.shelf.settings.clipboardLimit.set(500);
    writeTextHistory(f.service->historyFile(), kCount, kBytes);
    f.makeService();
    f.service->start();
    ASSERT_EQ(f.entries().size(), std::size_t(kCount)) << testing::PrintToString(f.shelf.logs.messages("app"));

    std::string copy = "the new copy: ";
    copy.resize(kBytes, 'z');
    PasteboardContents contents;
    contents.text = copy;
    f.pasteboard.set(std::move(contents));
    f.service->poll();
    ASSERT_EQ(f.entries().size(), std::size_t(kCount + 1));
    f.service->stop();  // saves

    f.makeService();
    f.service->start();
    ASSERT_EQ(f.entries().size(), std::size_t(kCount + 1)) << testing::PrintToString(f.shelf.logs.messages("app"));
    EXPECT_TRUE(f.entries()[0].text == copy) << "the new copy";
    for (int i = 0; i < kCount; ++i)
        EXPECT_TRUE(f.entries()[static_cast<std::size_t>(i) + 1].text == historyText(i, kBytes)) << "entry " << i + 1;
    EXPECT_EQ(f.shelf.logs.messages("app"), Strings{});
}

// A save that fails half-way, when the file system refuses the rest of the
// file, leaves the last clipboard.json whole, no temporary file beside it and
// one log line naming the file; the next change is saved whole again.
TEST(ClipboardHistoryFilesTests, ASaveThatFailsHalfWayLeavesTheLastFileWhole) {
    ClipboardFixture f;
    f.saveInBackground = true;
    f.makeService();
    f.service->start();
    f.copiedText("kept");
    f.service->stop();
    f.makeService();  // waits for the save
    const fs::path file = f.service->historyFile();
    const std::string last = readText(file);
    ASSERT_FALSE(last.empty());

    // Writes beyond 1 MB fail with EFBIG (and no signal) until the limit goes.
    constexpr rlim_t kFileLimit = 1u << 20;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = kFileLimit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    f.service->start();
    f.copiedText(std::string(700'000, 'a'));
    f.copiedText(std::string(700'000, 'b'));
    f.service->stop();
    f.makeService();  // waits for the save
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, signal);

    EXPECT_EQ(readText(file), last);
    EXPECT_EQ(filesIn(file.parent_path()), Strings{"clipboard.json"}) << "a temporary file was left";
    const auto logged = f.shelf.logs.messages("app");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "Write clipboard.json failed: File too large");

    f.service->start();
    EXPECT_EQ(f.texts(), Strings{"kept"});
    f.copiedText("after");
    f.service->stop();
    f.makeService();
    f.service->start();
    EXPECT_EQ(f.texts(), (Strings{"after", "kept"}));
}

// What a kill between recording an image and saving the list leaves (the
// image of an entry clipboard.json does not name yet), and what one in the
// middle of a capture leaves (a capture's file, the temporary file of its
// write, under the id of a process that is gone, or under none as older
// versions named a capture's file): the next start removes every image no
// entry names and every such file, and keeps the images of the entries it
// read, files of other names, and the files of processes that still run
// (another process's, its own), which their writer may yet rename. When
// clipboard.json could not be used, or one was kept aside before, no image
// goes: the kept one may name them.
TEST(ClipboardHistoryFilesTests, TheStartAfterAKillLeavesNoImageWithoutAnEntryAndNoTemporaryFile) {
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone), own = std::to_string(::getpid());

    const struct {
        const char* history;
        std::function<void(const fs::path& file)> make;
        Strings texts;
        Strings images;
    } cases[] = {
        {"as saved", [](const fs::path&) {}, {pngName("SAVED")}, {pngName("SAVED")}},
        {"missing", [](const fs::path& file) { fs::remove(file); }, {}, {}},
        {"unusable",
         [](const fs::path& file) { std::ofstream(file) << "[{"; },
         {},
         {pngName("SAVED"), pngName("UNSAVED")}},
        {"as saved after one that was kept aside",
         [](const fs::path& file) { std::ofstream(file.string() + ".unreadable-1767225600") << "[{"; },
         {pngName("SAVED")},
         {pngName("SAVED"), pngName("UNSAVED")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.history);
        ClipboardFixture f;
        f.service->start();
        f.copied(pngContents("SAVED"));
        f.shelf.queue.advance(ClipboardService::kSaveDelay);
        f.copied(pngContents("UNSAVED"));
        ASSERT_EQ(f.texts(), (Strings{pngName("UNSAVED"), pngName("SAVED")}));
        // The kill: the service ends without the save of its last change.
        f.service.reset();
        const fs::path folder = f.shelf.support.path() / "Clipboard";
        const Strings left{
            pngName("CAPTURED") + ".incoming",           pngName("CAPTURED") + ".incoming-4",
            pngName("CAPTURED") + ".tmp-" + dead + "-5", pngName("WRITTEN") + ".incoming.tmp-" + dead + "-0",
            pngName("SAVED") + ".tmp-" + dead + "-3",
        };
        const Strings beingWritten{
            pngName("CAPTURED") + ".tmp-1-0",
            pngName("CAPTURED") + ".tmp-" + own + "-9",
            pngName("WRITTEN") + ".incoming-2.tmp-" + own + "-7",
        };
        for (const auto& name : left) std::ofstream(folder / name) << "left";
        for (const auto& name : beingWritten) std::ofstream(folder / name) << "being written";
        std::ofstream(folder / "notes.txt") << "not an image";
        c.make(f.shelf.support.path() / "clipboard.json");

        f.makeService();
        f.service->start();
        EXPECT_EQ(f.texts(), c.texts);
        Strings expected = c.images;
        expected.insert(expected.end(), beingWritten.begin(), beingWritten.end());
        expected.push_back("notes.txt");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(filesIn(folder), expected);
        for (const auto& entry : f.entries()) EXPECT_TRUE(f.service->image(entry)) << *entry.imageFile;
    }
}

// Two captures of one image may be under way at once: a stop lets the read
// of the first go on while the next one begins. Each writes its image under
// a name of its own, so the first one's clean-up leaves the second one's
// file, which becomes its entry's.
TEST(ClipboardHistoryFilesTests, TwoCapturesOfOneImageNeverShareAFile) {
    ClipboardFixture f;
    f.service->start();
    f.pasteboard.holdReads = true;
    f.copied(pngContents("SAME"));
    ASSERT_EQ(f.pasteboard.heldReads(), 1u);
    f.service->stop();
    f.service->start();
    f.copied(pngContents("SAME"));
    ASSERT_EQ(f.pasteboard.heldReads(), 2u);

    const fs::path folder = f.service->imageFolder();
    std::vector<Strings> seen;  // the folder after each read's work
    f.pasteboard.afterRead = [&] { seen.push_back(filesIn(folder)); };
    f.pasteboard.finishReads();
    f.pasteboard.afterRead = nullptr;
    f.shelf.queue.runDue();

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].size(), 1u);
    EXPECT_EQ(seen[1].size(), 2u) << "the second capture wrote its image over the first one's file";
    ASSERT_EQ(f.texts(), Strings{pngName("SAME")});
    EXPECT_EQ(filesIn(folder), Strings{pngName("SAME")});
    ASSERT_TRUE(f.service->image(f.entries()[0]));
    EXPECT_EQ(*f.service->image(f.entries()[0]), bytes("SAME"));
}

// An image leaves the history (evicted by a copy beyond the history's size,
// or deleted) and the process is killed before a history without it is
// saved: the next start reads the history that still names the image, and
// finds its file. Once a history without the entry is on disk, the file goes.
TEST(ClipboardHistoryFilesTests, AnImageThatLeftKeepsItsFileUntilAHistoryWithoutItIsSaved) {
    const struct {
        const char* how;
        std::function<void(ClipboardFixture&)> leave;
    } cases[] = {
        {"evicted", [](ClipboardFixture& f) { f.copiedText("a newer copy"); }},
        {"deleted", [](ClipboardFixture& f) { f.service->remove(f.entries().back()); }},
    };
    for (const bool background : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.how) + (background ? ", saved on a thread" : ", saved in place"));
            ClipboardFixture f;
            f.saveInBackground = background;
            f.makeService();
            f.shelf.settings.clipboardLimit.set(2);
            f.service->start();
            f.copied(pngContents("OLDER"));
            f.copied(pngContents("NEWER"));
            f.shelf.queue.advance(ClipboardService::kSaveDelay);
            const fs::path older = f.service->imageFolder() / pngName("OLDER");

            c.leave(f);
            ASSERT_EQ(f.texts().back(), pngName("NEWER"));
            f.service.reset();  // the kill: the history without the image is never saved
            f.makeService();
            f.service->start();
            ASSERT_EQ(f.texts(), (Strings{pngName("NEWER"), pngName("OLDER")}));
            for (const auto& entry : f.entries()) {
                const auto image = f.service->image(entry);
                EXPECT_TRUE(image) << *entry.imageFile << " has no file";
            }

            c.leave(f);
            f.shelf.queue.advance(ClipboardService::kSaveDelay);
            f.service.reset();  // waits for a save on its thread
            EXPECT_FALSE(fs::exists(older));
            EXPECT_TRUE(fs::exists(older.parent_path() / pngName("NEWER")));
        }
    }
}

// Two images of one size that differ only in bytes the sampled key steps
// over (as two uncompressed images one pixel apart may): each stays an entry
// with a file of its own that holds its own bytes, whether the first was
// copied here or comes from a history that keys it by its sampled key. A copy
// of the very image such a history holds takes that entry's place, pin
// included, and the file under the sampled key goes with the next save.
TEST(ClipboardHistoryFilesTests, TwoImagesWithOneSampledKeyStayTwoEntriesWithFilesOfTheirOwn) {
    std::string first(131072, 'x');  // sampled every second byte
    std::string second = first;
    second[1001] = 'y';
    ASSERT_EQ(ClipboardSupport::hashData(first), ClipboardSupport::hashData(second));
    const std::string sampled = ClipboardSupport::hashData(first) + ".png";

    const struct {
        const char* what;
        bool olderHistory;  // holds `first`, pinned, under its sampled key
        std::vector<const std::string*> copies;
        Strings names;  // the entries' files, newest first
        std::vector<const std::string*> images;  // their bytes
        Strings files;  // the Clipboard folder after the save
        bool pinned;  // the newest entry
    } cases[] = {
        {"both copied",
         false,
         {&first, &second},
         {pngName(second), pngName(first)},
         {&second, &first},
         {pngName(first), pngName(second)},
         false},
        {"the first from an older history",
         true,
         {&second},
         {pngName(second), sampled},
         {&second, &first},
         {pngName(second), sampled},
         false},
        {"the same image as an older history's", true, {&first}, {pngName(first)}, {&first}, {pngName(first)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClipboardFixture f;
        if (c.olderHistory) {
            fs::create_directories(f.service->imageFolder());
            ::TempFolder::write(f.service->imageFolder() / sampled, first);
            ::TempFolder::write(f.service->historyFile(),
                                R"([{"id":"00000000-0000-4000-8000-000000000001","kind":"image","copiedAt":1767225600,)"
                                R"("imageFile":")" +
                                    sampled + R"(","isPinned":true,"contentHash":"img:)" +
                                    ClipboardSupport::hashData(first) + R"("}])");
        }
        f.service->start();
        for (const std::string* png : c.copies) f.copied(pngContents(*png));
        f.shelf.queue.advance(ClipboardService::kSaveDelay);

        for (const bool restarted : {false, true}) {
            SCOPED_TRACE(restarted ? "after a restart" : "as recorded");
            ASSERT_EQ(f.texts(), c.names);
            for (std::size_t i = 0; i < c.images.size(); ++i) {
                const auto image = f.service->image(f.entries()[i]);
                ASSERT_TRUE(image) << "entry " << i << " has no file";
                EXPECT_TRUE(*image == bytes(*c.images[i])) << "entry " << i << " shows another image";
            }
            EXPECT_EQ(f.entries()[0].isPinned, c.pinned);
            Strings files = c.files;
            std::sort(files.begin(), files.end());
            EXPECT_EQ(filesIn(f.service->imageFolder()), files);
            f.makeService();
            f.service->start();
        }
    }
}

// The bytes of an image of `size` bytes that differ from place to place
// (a piece missing or out of place shows), `seed` telling images apart.
std::string imageBytes(std::size_t size, char seed) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    png.reserve(size);
    for (std::size_t i = png.size(); i < size; ++i) png.push_back(static_cast<char>(seed + i * 7 % 251));
    return png;
}

// Whether the history on disk names only images whose files are there (an
// image's file reaches the disk before the history that names it).
testing::AssertionResult namesOnlyImagesOnDisk(const ClipboardFixture& f) {
    const fs::path file = f.shelf.support / "clipboard.json";
    if (!fs::exists(file)) return testing::AssertionSuccess();
    const auto history = nlohmann::json::parse(readText(file), nullptr, false);
    if (!history.is_array()) return testing::AssertionFailure() << "the history on disk is not a list";
    for (const auto& entry : history)
        if (entry.contains("imageFile") &&
            !fs::exists(f.shelf.support / "Clipboard" / entry["imageFile"].get<std::string>()))
            return testing::AssertionFailure() << "the history names " << entry["imageFile"] << ", not on disk";
    return testing::AssertionSuccess();
}

// Whether the history on disk holds `text` (an entry's text or image file name).
bool historyHolds(const ClipboardFixture& f, const std::string& text) {
    return readText(f.shelf.support / "clipboard.json").find("\"" + text + "\"") != std::string::npos;
}

// The log's lines that begin with `start`, and those that hold `part`.
std::size_t linesStarting(const ClipboardFixture& f, const std::string& start) {
    const auto lines = f.shelf.logs.messages("app");
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); }));
}
std::size_t linesHolding(const ClipboardFixture& f, const std::string& part) {
    const auto lines = f.shelf.logs.messages("app");
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; }));
}

// Where a history saved on the service's own thread has been heard of: the
// main queue runs until `done` holds (a second of real time at most).
bool settled(ClipboardFixture& f, const std::function<bool()>& done) {
    return f.saveInBackground ? f.shelf.queue.runUntil(done, 1.0) : done();
}

// A running service, saving on its own thread or in place, whose history on
// disk holds the text "before".
bool startedWithATextSaved(ClipboardFixture& f, bool background) {
    f.saveInBackground = background;
    f.makeService();
    f.service->start();
    f.copiedText("before");
    f.shelf.queue.advance(ClipboardService::kSaveDelay);
    return settled(f, [&] { return historyHolds(f, "before"); });
}

// The disks an image is copied onto: one with no room at all, and one with
// room for the history but not for the image.
struct Disk {
    const char* what;
    rlim_t largest;
};
constexpr std::size_t kImageSize = 64 * 1024;
const Disk kDisks[] = {{"a full disk", 0}, {"room for the history only", 16 * 1024}};

// An image copied while its file cannot be written enters the history at
// once, pastes back from the bytes held in memory, and its file is written by
// itself once there is room, byte for byte, before or with the history that
// names it (never after), with the text copied after it; the log names the
// image's file, once each way, never a temporary name.
TEST(ClipboardHistoryFilesTests, AnImageCopiedOnAFullDiskIsRecordedPastesBackAndReachesTheDiskOnceThereIsRoom) {
    const std::string png = imageBytes(kImageSize, 'a');
    const std::string name = pngName(png);
    for (const bool background : {false, true}) {
        for (const Disk& disk : kDisks) {
            SCOPED_TRACE(std::string(disk.what) + (background ? ", saved on a thread" : ", saved in place"));
            ClipboardFixture f;
            ASSERT_TRUE(startedWithATextSaved(f, background));
            const fs::path file = f.service->imageFolder() / name;
            {
                FullDisk full(disk.largest);
                f.copied(pngContents(png));
                ASSERT_EQ(f.texts(), (Strings{name, "before"})) << "the image was not recorded";
                const auto held = f.service->image(f.entries()[0]);
                ASSERT_TRUE(held) << "no bytes to show";
                EXPECT_TRUE(*held == bytes(png));
                ASSERT_TRUE(f.service->copy(f.entries()[0], false)) << "it does not paste back";
                EXPECT_TRUE(f.pasteboard.contents().png == bytes(png)) << "it pastes back other bytes";
                f.copiedText("after");
                // A minute of failed tries.
                for (int second = 0; second < 60; ++second) {
                    f.shelf.queue.advance(1);
                    EXPECT_TRUE(namesOnlyImagesOnDisk(f)) << "at " << second << " s";
                }
                EXPECT_FALSE(fs::exists(file));
            }
            bool written = false;
            for (int second = 0; second < (background ? 30 : 15) && !written; ++second) {
                f.shelf.queue.advance(1);
                written = settled(f, [&] { return fs::exists(file) && historyHolds(f, "after"); });
                EXPECT_TRUE(namesOnlyImagesOnDisk(f)) << "at " << second << " s after room came";
            }
            ASSERT_TRUE(written) << testing::PrintToString(f.shelf.logs.messages("app"));
            EXPECT_TRUE(readText(file) == png) << "the file holds other bytes";
            EXPECT_TRUE(historyHolds(f, name));
            EXPECT_TRUE(historyHolds(f, "before"));
            EXPECT_EQ(linesStarting(f, "Write " + name + " failed: "), 1u)
                << testing::PrintToString(f.shelf.logs.messages("app"));
            EXPECT_EQ(linesStarting(f, "Wrote " + name + " again after "), 1u)
                << testing::PrintToString(f.shelf.logs.messages("app"));
            EXPECT_EQ(linesHolding(f, ".tmp-"), 0u) << testing::PrintToString(f.shelf.logs.messages("app"));
            f.makeService();
            f.service->start();
            ASSERT_EQ(f.texts(), (Strings{"after", name, "before"}));
            const auto read = f.service->image(f.entries()[1]);
            EXPECT_TRUE(read && *read == bytes(png));
        }
    }
}

// The images held while their files cannot be written take at most the
// bound's bytes in all: an image past it is recorded without its file (as
// when a write of it fails at the quit), which the log says once, however
// many follow. The ones held are written once there is room.
TEST(ClipboardHistoryFilesTests, PastTheBoundAnImageCopiedOnAFullDiskIsRecordedWithoutItsFileAndLoggedOnce) {
    ClipboardFixture f;
    f.heldImageBytes = kImageSize * 3 / 2;
    f.makeService();
    f.service->start();
    const std::string first = imageBytes(kImageSize, 'a');
    const std::string second = imageBytes(kImageSize, 'b');
    const std::string third = imageBytes(kImageSize, 'c');
    {
        FullDisk full;
        for (const std::string* png : {&first, &second, &third}) f.copied(pngContents(*png));
        ASSERT_EQ(f.texts(), (Strings{pngName(third), pngName(second), pngName(first)}));
        EXPECT_TRUE(f.service->image(f.entries()[2]));
        EXPECT_FALSE(f.service->image(f.entries()[1]));
        EXPECT_FALSE(f.service->image(f.entries()[0]));
        f.shelf.queue.advance(30);
    }
    f.shelf.queue.advance(15);
    for (const std::string* png : {&first, &second, &third}) EXPECT_TRUE(historyHolds(f, pngName(*png)));
    EXPECT_TRUE(readText(f.service->imageFolder() / pngName(first)) == first);
    EXPECT_FALSE(fs::exists(f.service->imageFolder() / pngName(second)));
    EXPECT_FALSE(fs::exists(f.service->imageFolder() / pngName(third)));
    EXPECT_EQ(linesHolding(f, "recorded without its file"), 1u) << testing::PrintToString(f.shelf.logs.messages("app"));
    EXPECT_EQ(linesHolding(f, pngName(second) + " is recorded without its file"), 1u);
}

// The quit writes an image whose file is owed when there is room; otherwise
// the history it writes keeps the entry, without its file.
TEST(ClipboardHistoryFilesTests, AnImageOwedAtTheQuitIsWrittenWhenThereIsRoomElseStaysRecordedWithoutItsFile) {
    const std::string png = imageBytes(kImageSize, 'q');
    const std::string name = pngName(png);
    for (const bool background : {false, true}) {
        for (const bool room : {true, false}) {
            SCOPED_TRACE(std::string(room ? "room at the quit" : "room for the history only at the quit") +
                         (background ? ", saved on a thread" : ", saved in place"));
            ClipboardFixture f;
            ASSERT_TRUE(startedWithATextSaved(f, background));
            std::optional<FullDisk> full(std::in_place, room ? 0 : 16 * 1024);
            f.copied(pngContents(png));
            // Long enough for a save to have been tried, not for a retry.
            f.shelf.queue.advance(1.5);
            if (room) full.reset();
            f.service->stop();
            f.service.reset();
            full.reset();
            EXPECT_TRUE(historyHolds(f, name)) << "the entry was not kept";
            EXPECT_EQ(fs::exists(f.shelf.support / "Clipboard" / name), room);
            f.makeService();
            f.service->start();
            ASSERT_EQ(f.texts(), (Strings{name, "before"}));
            const auto image = f.service->image(f.entries()[0]);
            EXPECT_EQ(static_cast<bool>(image), room);
            if (image) {
                EXPECT_TRUE(*image == bytes(png));
            }
        }
    }
}

}  // namespace
