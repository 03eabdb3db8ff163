// Every store over whatever a user (or a crash) may leave where its file
// should be: the store starts, holds its empty or default data, names the
// file in one log line, and its first write never replaces the user's bytes
// (they are kept beside it under a numbered name).

#include "IslandCore/Audio/ChannelVolumes.h"
#include "Platform/Fake/FakeAudioHardware.h"
#include "Platform/Fake/FakeBookmarks.h"
#include "Platform/Fake/FakeCameraActivity.h"
#include "Platform/Fake/FakeDesktopActivity.h"
#include "Platform/Fake/FakeFileChooser.h"
#include "Platform/Fake/FakeScreens.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/LogCapture.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/JsonUserDefaults.h"
#include "Services/Audio/MixerJournal.h"
#include "Services/Notes/NotesService.h"
#include "Services/Profiles/ContextService.h"
#include "Services/Profiles/ProfileService.h"
#include "Services/Quick/QuickService.h"
#include "Services/Shell/StoreFile.h"
#include "IslandCore/Profiles/ProfileSupport.h"
#include "tests/Services/API/APITestBench.h"
#include "tests/Services/Clipboard/ClipboardTestSupport.h"
#include "tests/Services/Watch/WatchTestBench.h"
#include "tests/Support/TempFolder.h"
#include "tests/Support/WithoutPermissionOverride.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace StoreFilesTests {

namespace fs = std::filesystem;

namespace {

const Date kStart = Date::fromSecondsSince1970(1767225600.0);

// What one store is put through.
struct Scenario {
    // Puts the case where the store's file is.
    std::function<void(const fs::path& file)> arrange;
    // At start: whether the store holds its empty or default data, and its "app" log lines.
    std::function<void(bool emptyOrDefault, const std::vector<std::string>& logged)> started;
    // The store's folder after its first write.
    std::function<void(const fs::path& folder)> written;
};

struct Store {
    const char* file;
    std::size_t limit;
    // Runs the scenario: the store starts over the arranged file, then writes once.
    std::function<void(const Scenario&)> run;
};

std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The region watches keep two files; `file` is the one under test.
void watchStore(const Scenario& s, const char* file, const std::function<bool(WatchService&)>& empty,
                const std::function<void(WatchService&)>& change) {
    WatchTestBench bench;
    LogCapture log;
    s.arrange(bench.support / file);
    bench.make();
    s.started(empty(*bench.service), log.messages("app"));
    change(*bench.service);
    s.written(bench.support);
}

const std::vector<Store>& stores() {
    static const std::vector<Store> list = {
        {"notes.json", NotesService::kSizeLimit,
         [](const Scenario& s) {
             TempFolder folder("korvid-stores");
             VirtualMainQueue queue(kStart);
             LogCapture log;
             s.arrange(folder / "notes.json");
             {
                 NotesService notes(queue, folder / "notes.json");
                 s.started(notes.notes().value().size() == 1 && notes.notes().value()[0].text.empty(),
                           log.messages("app"));
                 notes.update("written");
                 notes.flush();
             }
             s.written(folder.path());
         }},
        {"shelf.json", ShelfService::kSizeLimit,
         [](const Scenario& s) {
             ShelfTesting::ShelfFixture f(kStart);
             s.arrange(f.support / "shelf.json");
             auto& shelf = f.service();
             shelf.load();
             s.started(shelf.items().value().empty(), f.logs.messages("app"));
             shelf.add({shelf.textItem("written")});
             s.written(f.support.path());
         }},
        {"clipboard.json", StoreFile::kUnbounded,
         [](const Scenario& s) {
             ClipboardTesting::ClipboardFixture f;
             s.arrange(f.shelf.support / "clipboard.json");
             f.service->start();
             s.started(f.entries().empty(), f.shelf.logs.messages("app"));
             f.copiedText("written");
             f.service->stop();
             s.written(f.shelf.support.path());
         }},
        {"quick.json", QuickService::kSizeLimit,
         [](const Scenario& s) {
             TempFolder folder("korvid-stores");
             VirtualMainQueue queue(kStart);
             FakeBookmarks bookmarks;
             FakeWorkspace workspace;  // no applications: the built-in pins are none
             LogCapture log;
             s.arrange(folder / "quick.json");
             {
                 QuickService quick({queue, bookmarks, workspace, nullptr, folder / "quick.json", folder / "home",
                                     folder / "apps", folder / "user-dirs.dirs"});
                 s.started(quick.items().value().empty(), log.messages("app"));
                 quick.addLink("https://example.com/written");
             }
             s.written(folder.path());
         }},
        {"watches.json", WatchService::kSizeLimit,
         [](const Scenario& s) {
             watchStore(
                 s, "watches.json", [](WatchService& w) { return w.watches().value().empty(); },
                 [](WatchService& w) {
                     RegionWatch watch;
                     watch.name = "written";
                     w.add(watch);
                 });
         }},
        {"watch-templates.json", WatchService::kSizeLimit,
         [](const Scenario& s) {
             watchStore(
                 s, "watch-templates.json", [](WatchService& w) { return w.templates().value().empty(); },
                 [](WatchService& w) {
                     WatchTemplate mine;
                     mine.id = "user.written";
                     mine.name = "written";
                     w.saveTemplate(mine);
                 });
         }},
        {"profiles.json", ProfileService::kSizeLimit,
         [](const Scenario& s) {
             TempFolder folder("korvid-stores");
             VirtualMainQueue queue(kStart);
             FakeUserDefaults defaults;
             SettingsStore settings(defaults, folder.path());
             LiveActivityCenter activities(queue);
             FakeDesktopActivity desktop;
             FakeWorkspace workspace;
             FakeAudioHardware audio(queue);
             FakeCameraActivity cameras;
             FakeScreens screens;
             LogCapture log;
             s.arrange(folder / "profiles.json");
             {
                 ContextService context({queue, settings, desktop, workspace, audio, cameras, screens, std::nullopt,
                                         std::nullopt, std::nullopt, std::nullopt});
                 ProfileService profiles({queue, settings, activities, context, folder / "profiles.json", nullptr,
                                          [] { return Calendar::utc(); }});
                 s.started(profiles.profiles().value() == ProfileSupport::builtInProfiles(), log.messages("app"));
                 profiles.resetToBuiltIns();
             }
             s.written(folder.path());
         }},
        {"api-clients.json", APIServer::kClientsSizeLimit,
         [](const Scenario& s) {
             APITesting::Bench bench;
             LogCapture log;
             s.arrange(bench.folder / "api-clients.json");
             bench.makeServer();
             s.started(bench.server->clients().value().empty(), log.messages("app"));
             bench.server->start();
             bench.allow(R"(["island"])");
             s.written(bench.folder.path());
         }},
        {"MixerVolumes.json", MixerJournal::kSizeLimit,
         [](const Scenario& s) {
             TempFolder folder("korvid-stores");
             LogCapture log;
             s.arrange(folder / "MixerVolumes.json");
             MixerJournal journal(folder / "MixerVolumes.json");
             journal.load(kStart);
             s.started(journal.records().empty(), log.messages("app"));
             MixerJournalRecord record;
             record.index = 7;
             record.key = "written";
             record.priorVolumes = ChannelVolumes::Volumes{65536, 65536};
             journal.records().push_back(record);
             journal.save(kStart);
             s.written(folder.path());
         }},
        {"defaults.json", JsonUserDefaults::kSizeLimit,
         [](const Scenario& s) {
             TempFolder folder("korvid-stores");
             LogCapture log;
             s.arrange(folder / "defaults.json");
             {
                 JsonUserDefaults defaults(folder / "defaults.json");
                 s.started(defaults.keys().empty(), log.messages("app"));
                 defaults.set("Written", true);
                 defaults.flush();
             }
             s.written(folder.path());
         }},
    };
    return list;
}

struct Case {
    const char* name;
    std::function<void(const fs::path& file, std::size_t limit)> arrange;
    // How the kept copy shows that the user's bytes are all there.
    std::function<void(const fs::path& kept, std::size_t limit)> kept;
};

void writeBytes(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    TempFolder::write(file, bytes);
}

const std::string kGarbage = std::string("\0\xFF{\"id\": [", 10);
const std::string kWrongShape = R"("a text where a list or an object belongs")";

const std::vector<Case>& cases() {
    static const std::vector<Case> list = {
        {"missing", [](const fs::path&, std::size_t) {}, nullptr},
        {"0 bytes", [](const fs::path& f, std::size_t) { writeBytes(f, ""); },
         [](const fs::path& kept, std::size_t) { EXPECT_EQ(fs::file_size(kept), 0u); }},
        {"garbage", [](const fs::path& f, std::size_t) { writeBytes(f, kGarbage); },
         [](const fs::path& kept, std::size_t) { EXPECT_EQ(TempFolder::read(kept), kGarbage); }},
        {"wrong shape", [](const fs::path& f, std::size_t) { writeBytes(f, kWrongShape); },
         [](const fs::path& kept, std::size_t) { EXPECT_EQ(TempFolder::read(kept), kWrongShape); }},
        {"a folder in its place", [](const fs::path& f, std::size_t) { writeBytes(f / "the user's.txt", "kept"); },
         [](const fs::path& kept, std::size_t) { EXPECT_EQ(TempFolder::read(kept / "the user's.txt"), "kept"); }},
        {"a pipe in its place",
         [](const fs::path& f, std::size_t) {
             fs::create_directories(f.parent_path());
             ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
         },
         [](const fs::path& kept, std::size_t) { EXPECT_TRUE(fs::is_fifo(kept)); }},
        {"mode 000",
         [](const fs::path& f, std::size_t) {
             writeBytes(f, "[]");
             fs::permissions(f, fs::perms::none);
         },
         [](const fs::path& kept, std::size_t) {
             fs::permissions(kept, fs::perms::owner_read);
             EXPECT_EQ(TempFolder::read(kept), "[]");
         }},
        {"over the size limit",
         [](const fs::path& f, std::size_t limit) {
             // Sparse: as large as a huge file, without writing it.
             writeBytes(f, "[");
             fs::resize_file(f, limit + 1);
         },
         [](const fs::path& kept, std::size_t limit) {
             EXPECT_EQ(fs::file_size(kept), limit + 1);
             std::ifstream in(kept, std::ios::binary);
             EXPECT_EQ(in.get(), '[');
         }},
    };
    return list;
}

TEST(StoreFilesTest, EveryStoreStartsOverAnythingInPlaceOfItsFileAndNeverOverwritesIt) {
    for (const Store& store : stores()) {
        for (const Case& c : cases()) {
            // A store without a size limit reads a file of any size.
            if (store.limit == StoreFile::kUnbounded && std::string(c.name) == "over the size limit") continue;
            SCOPED_TRACE(std::string(store.file) + ", " + c.name);
            const std::string name = store.file;
            // Without the override root has: mode 000 is unreadable for it too.
            withoutPermissionOverride([&] {
                bool unreadable = true;
                Scenario scenario;
                scenario.arrange = [&](const fs::path& file) {
                    c.arrange(file, store.limit);
                    if (std::string(c.name) == "mode 000") {
                        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
                        unreadable = fd < 0;
                        if (fd >= 0) ::close(fd);
                    }
                };
                scenario.started = [&](bool emptyOrDefault, const std::vector<std::string>& logged) {
                    EXPECT_TRUE(emptyOrDefault);
                    std::vector<std::string> naming;
                    for (const auto& line : logged)
                        if (line.find(name + " could not be used (") != std::string::npos) naming.push_back(line);
                    if (!c.kept) {
                        EXPECT_TRUE(naming.empty()) << testing::PrintToString(logged);
                        return;
                    }
                    ASSERT_EQ(naming.size(), 1u) << testing::PrintToString(logged);
                    EXPECT_EQ(naming[0].rfind(name, 0), 0u) << naming[0];
                    if (std::string(c.name) == "over the size limit") {
                        EXPECT_NE(naming[0].find("more than its limit"), std::string::npos) << naming[0];
                    }
                };
                scenario.written = [&](const fs::path& folder) {
                    const fs::path file = folder / name;
                    ASSERT_TRUE(fs::is_regular_file(file)) << testing::PrintToString(names(folder));
                    // What the store wrote is its own JSON again.
                    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
                    EXPECT_FALSE(nlohmann::json::parse(TempFolder::read(file), nullptr, false).is_discarded());
                    std::vector<fs::path> keptCopies;
                    for (const auto& entry : fs::directory_iterator(folder))
                        if (entry.path().filename().string().rfind(name + ".", 0) == 0)
                            keptCopies.push_back(entry.path());
                    if (!c.kept) {
                        EXPECT_TRUE(keptCopies.empty()) << testing::PrintToString(names(folder));
                        return;
                    }
                    ASSERT_EQ(keptCopies.size(), 1u) << testing::PrintToString(names(folder));
                    EXPECT_EQ(keptCopies[0].filename().string().rfind(name + ".unreadable-", 0), 0u)
                        << keptCopies[0].filename();
                    c.kept(keptCopies[0], store.limit);
                };
                store.run(scenario);
                if (!unreadable) std::cout << "mode 000 stays readable here: that row proved nothing\n";
            });
        }
    }
}

TEST(StoreFilesTest, AStoreNeverWritesAFileOverItsLimitAndKeepsTheLastOne) {
    TempFolder folder("korvid-stores");
    VirtualMainQueue queue(kStart);
    LogCapture log;
    NotesService notes(queue, folder / "notes.json");
    notes.update("kept");
    ASSERT_TRUE(notes.flush());
    // Written, the next start would refuse it and show no note at all.
    notes.update(std::string(NotesService::kSizeLimit, 'x'));
    EXPECT_FALSE(notes.flush());
    const auto logged = log.messages("app");
    ASSERT_EQ(logged.size(), 1u) << testing::PrintToString(logged);
    EXPECT_TRUE(logged[0].starts_with("Write notes.json failed: ")) << logged[0];
    EXPECT_NE(logged[0].find("more than its limit of 4 MB"), std::string::npos) << logged[0];
    NotesService again(queue, folder / "notes.json");
    ASSERT_EQ(again.notes().value().size(), 1u);
    EXPECT_EQ(again.notes().value()[0].text, "kept");
}

// What a streamed read hands its handler: one line per event, and each parse
// error with the size of the token the parser quoted in it.
class RecordingSax : public nlohmann::json::json_sax_t {
public:
    std::vector<std::string> events;
    std::vector<std::size_t> parseErrorTokens;

    bool null() override { return note("null"); }
    bool boolean(bool) override { return note("boolean"); }
    bool number_integer(number_integer_t) override { return note("number"); }
    bool number_unsigned(number_unsigned_t) override { return note("number"); }
    bool number_float(number_float_t, const string_t&) override { return note("number"); }
    bool string(string_t& value) override { return note("string " + value.substr(0, 16)); }
    bool binary(binary_t&) override { return note("binary"); }
    bool start_object(std::size_t) override { return note("{"); }
    bool key(string_t& value) override { return note("key " + value); }
    bool end_object() override { return note("}"); }
    bool start_array(std::size_t) override { return note("["); }
    bool end_array() override { return note("]"); }
    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception&) override {
        parseErrorTokens.push_back(token.size());
        return false;
    }

private:
    bool note(std::string event) {
        events.push_back(std::move(event));
        return true;
    }
};

// A streamed read cancelled while the parser is inside a value ends before
// the next chunk, as cancelled: the parser never meets an end of input inside
// the value, so it quotes none of the bytes it holds in a parse error (for a
// string of hundreds of megabytes that copy held the quit for seconds). The
// handler hears nothing more, nothing is logged, and the file is neither kept
// for moving aside nor changed: the next read reads it whole.
TEST(StoreFilesTest, ACancelledStreamReadStopsAtTheNextChunkWithoutAParseErrorAndLeavesTheFile) {
    constexpr std::size_t kChunk = 64 << 10;
    constexpr std::size_t kCancelAt = 3;  // the chunk taken when the read is cancelled
    const std::string entryStart =
        R"({"id":"00000000-0000-4000-8000-000000000001","kind":"text","copiedAt":1767225600,"text":")";
    const std::vector<std::string> entryEvents = {
        "{", "key id", "string 00000000-0000-40", "key kind", "string text", "key copiedAt", "number", "key text"};
    const auto entry = [&](const std::string& text) {
        return entryStart + text + R"(","isPinned":false,"contentHash":"h"})";
    };
    struct Placement {
        const char* name;
        std::string json;
    };
    std::string manyEntries = "[";
    for (int i = 0; i < 4000; ++i) manyEntries += (i ? "," : "") + entry("a short copy");
    manyEntries += "]";
    const Placement placements[] = {
        {"inside one huge string", "[" + entry(std::string(16 * kChunk, 'x') + "é € 😀") + "]"},
        {"among many small entries", manyEntries},
    };
    for (const Placement& c : placements) {
        SCOPED_TRACE(c.name);
        TempFolder folder("korvid-stream");
        const fs::path file = folder / "clipboard.json";
        TempFolder::write(file, c.json);
        const auto written = fs::last_write_time(file);
        LogCapture log;
        StoreFile store(file, StoreFile::kMedium);
        std::atomic<bool> cancelled{false};
        std::vector<std::size_t> taken;
        RecordingSax sax;
        std::size_t heardAtCancel = 0;
        const auto outcome = store.readStream(
            "the history starts empty", sax, &cancelled,
            [&](std::size_t n) {
                taken.push_back(n);
                if (n != kCancelAt) return;
                cancelled = true;
                heardAtCancel = sax.events.size();
            },
            kChunk);
        EXPECT_EQ(outcome, StoreFile::StreamOutcome::cancelled);
        EXPECT_EQ(taken, (std::vector<std::size_t>{1, 2, kCancelAt}));
        EXPECT_TRUE(sax.parseErrorTokens.empty()) << "a parse error quoted " << sax.parseErrorTokens[0] << " bytes";
        EXPECT_EQ(sax.events.size(), heardAtCancel) << "events after the cancel";
        if (std::string(c.name) == "inside one huge string") {
            EXPECT_EQ(sax.events.front(), "[");
            EXPECT_EQ(std::vector<std::string>(sax.events.begin() + 1, sax.events.end()), entryEvents);
        }
        EXPECT_TRUE(log.messages("app").empty()) << testing::PrintToString(log.messages("app"));
        EXPECT_FALSE(store.keepsUnusableFile());
        EXPECT_EQ(names(folder.path()), std::vector<std::string>{"clipboard.json"});
        EXPECT_EQ(TempFolder::read(file), c.json);
        EXPECT_EQ(fs::last_write_time(file), written);

        RecordingSax whole;
        EXPECT_EQ(store.readStream("the history starts empty", whole, nullptr, {}, kChunk),
                  StoreFile::StreamOutcome::parsed);
        EXPECT_EQ(whole.events.back(), "]");
    }
}

TEST(StoreFilesTest, ASaveKilledMidWayLeavesNothingBehindOnceTheStoreIsReadAgain) {
    // The temporary file of a save whose process was killed.
    const pid_t killed = ::fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(killed, nullptr, 0), killed);
    ClipboardTesting::ClipboardFixture f;
    const fs::path left = f.shelf.support / ("clipboard.json.tmp-" + std::to_string(killed) + "-0");
    TempFolder::write(left, std::string(2 << 20, 'x'));
    f.service->start();
    EXPECT_FALSE(fs::exists(left));
}

}  // namespace

}  // namespace StoreFilesTests
