// The backend modules: the calendar store, the HTTP client, the sound player
// the share menu's applications and the sound server's mirror and taps over
// the build's lib/libKorvid….so, made only once they are needed, and over
// module files that are missing, are no library, or are a library without the
// module's entry; and the modules over GIO's shared session-bus connection
// with a bus that goes away.

#include "Platform/Fake/LogCapture.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/ModuleAppAudioTaps.h"
#include "Platform/Linux/ModuleAudioHardware.h"
#include "Platform/Linux/ModuleCalendarStore.h"
#include "Platform/Linux/ModuleHttpClient.h"
#include "Platform/Linux/ModuleShareTargets.h"
#include "Platform/Linux/ModuleSoundPlayer.h"
#include "tests/Services/Audio/PulseAudioServer.h"
#include "tests/TestComponents.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/SilentBus.h"
#include "tests/Support/TempFolder.h"
#include "tests/TestPaths.h"
#include "tests/nowplaying/TestProcess.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

// The calendar store that the test of GIO's exit-on-close leaves to the end
// of its process (a global, so the leak checker sees it kept).
CalendarStore* keptCalendarStore = nullptr;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kLib = fs::path(TestPaths::lib());

// The log's error lines that say a backend is unavailable.
std::vector<std::string> unavailableLines(const LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& record : log.records())
        if (record.level == LogLevel::error && record.message.find("is unavailable") != std::string::npos)
            lines.push_back(record.message);
    return lines;
}

// The answer of one request through `client`, waited for on `queue`.
std::optional<HttpClient::Response> answer(HttpClient& client, VirtualMainQueue& queue, const std::string& url) {
    std::optional<HttpClient::Response> response;
    client.get(url, [&](HttpClient::Response r) { response = std::move(r); });
    queue.runUntil([&] { return response.has_value(); }, 60);
    return response;
}

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(BackendModules, TheBuiltModulesAreLoadedAtTheFirstNeedAndWork) {
    LogCapture log;
    VirtualMainQueue queue;

    // An application for plain text in the user's data folder, which writes
    // down what it was started with (the test runs in a process of its own,
    // so GIO reads these folders first here).
    TempFolder home;
    TempFolder::write(home / "opener", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
    fs::permissions(home / "opener", fs::perms::owner_all);
    TempFolder::write(home / "data/applications/korvid-share-test.desktop",
                      "[Desktop Entry]\nType=Application\nName=Korvid Share Test\nExec=" + (home / "opener").string() +
                          " %F\nMimeType=text/plain;\nIcon=korvid-share-test\n");
    TempFolder::write(home / "data/applications/mimeinfo.cache",
                      "[MIME Cache]\ntext/plain=korvid-share-test.desktop;\n");
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    const fs::path notes = home / "notes.txt";
    TempFolder::write(notes, "Some notes\n");

    ModuleShareTargets::Module shareModule(kLib / ShareModuleEntry::kFileName, "The share menu's application list");
    ModuleShareTargets share(shareModule);
    EXPECT_TRUE(share.applicationsFor({}).empty());
    EXPECT_FALSE(shareModule.tried()) << "no files, no question";
    const std::vector<DesktopEntry> applications = share.applicationsFor({notes});
    EXPECT_EQ(shareModule.failure(), "");
    const auto ours = std::find_if(applications.begin(), applications.end(),
                                   [](const DesktopEntry& entry) { return entry.id == "korvid-share-test"; });
    ASSERT_NE(ours, applications.end()) << applications.size() << " applications for text/plain";
    EXPECT_EQ(ours->name, "Korvid Share Test");
    EXPECT_EQ(ours->icon, "korvid-share-test") << "the menu shows the entry's own icon";
    ASSERT_TRUE(share.open(*ours, {notes}));
    EXPECT_TRUE(eventually([&] { return readText(home / "opener.args") == notes.string() + "\n"; }))
        << readText(home / "opener.args");

    ModuleCalendarStore::Module calendarModule(kLib / CalendarModuleEntry::kFileName, "The calendar client");
    {
        // No session bus: the server's client is made and finds no server.
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        const std::string kept = bus ? bus : "";
        TempFolder folder;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (folder / "no-bus").string()).c_str(), 1);
        ModuleCalendarStore store("Europe/Berlin", calendarModule);
        // Asking whether there is access, for the calendars, or taking no
        // handler away needs no server's client yet.
        EXPECT_EQ(store.access(), CalendarAccess::unknown);
        EXPECT_TRUE(store.calendars().empty());
        store.setChangeHandler({});
        EXPECT_FALSE(calendarModule.tried());
        EXPECT_FALSE(store.started());

        store.setChangeHandler([] {});
        EXPECT_TRUE(store.started());
        EXPECT_EQ(calendarModule.failure(), "");
        EXPECT_TRUE(queue.runUntil([&] { return store.access() == CalendarAccess::denied; }, 60))
            << "the store without a bus ends as denied";
        store.setChangeHandler({});
        bus ? ::setenv("DBUS_SESSION_BUS_ADDRESS", kept.c_str(), 1) : ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    ModuleHttpClient::Module httpModule(kLib / HttpModuleEntry::kFileName, "The HTTP client");
    ModuleHttpClient http(queue, httpModule);
    EXPECT_FALSE(httpModule.tried());
    // Nothing listens on the discard port: libcurl's own error, not the module's.
    const auto response = answer(http, queue, "http://127.0.0.1:9/");
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->body);
    EXPECT_NE(response->error, "");
    EXPECT_EQ(response->error.find("cannot load"), std::string::npos) << response->error;
    EXPECT_EQ(httpModule.failure(), "");

    ModuleSoundPlayer::Module soundModule(kLib / SoundModuleEntry::kFileName, "The sound player");
    ModuleSoundPlayer sounds(soundModule);
    sounds.play("no such sound");
    EXPECT_FALSE(soundModule.tried()) << "a name no backend plays loads nothing";
    sounds.play("Glass");
    EXPECT_TRUE(soundModule.tried());
    EXPECT_EQ(soundModule.failure(), "");

    EXPECT_TRUE(unavailableLines(log).empty());
}

TEST(BackendModules, TheBuiltAudioModuleReachesTheSoundServer) {
    PulseAudioServer server;
    REQUIRE_PULSEAUDIO(server);
    LogCapture log;
    VirtualMainQueue queue;
    ModuleAudioHardware::Module module(kLib / AudioModuleEntry::kFileName, "The sound server client");

    ModuleAudioHardware hardware(queue, module, server.address(), ModuleAudioHardware::kOpenDelay);
    int changes = 0;
    Cancellable observation = hardware.observe([&] { ++changes; });
    queue.runDue();
    EXPECT_FALSE(module.tried());
    queue.advance(ModuleAudioHardware::kOpenDelay);
    EXPECT_TRUE(module.tried());
    EXPECT_EQ(module.failure(), "");
    ASSERT_TRUE(queue.runUntil([&] { return hardware.state().available && hardware.state().sinks.size() == 2; }, 60))
        << "the observers see the server's mirror through the proxy";
    EXPECT_GT(changes, 0);

    std::optional<int> muted;
    hardware.setSinkMute("alpha", true, [&](int error) { muted = error; });
    ASSERT_TRUE(queue.runUntil([&] { return muted.has_value(); }, 60));
    EXPECT_EQ(*muted, 0);
    EXPECT_NE(server.pactl({"get-sink-mute", "alpha"}).find("yes"), std::string::npos);
    EXPECT_TRUE(queue.runUntil(
        [&] {
            const AudioDeviceState* alpha = hardware.state().sink("alpha");
            return alpha && alpha->muted;
        },
        60));
    EXPECT_TRUE(hardware.flush(60));

    // The taps of the same module reach the server: it answers that there is no such stream.
    ModuleAppAudioTaps taps(queue, module, server.address());
    std::optional<AppAudioTaps::Result> built;
    taps.build(987654, [&](AppAudioTaps::Result result) { built = std::move(result); });
    ASSERT_TRUE(queue.runUntil([&] { return built.has_value(); }, 60));
    ASSERT_TRUE(std::holds_alternative<std::string>(*built));
    EXPECT_EQ(std::get<std::string>(*built), "create tap: the stream is gone");

    EXPECT_TRUE(unavailableLines(log).empty());
}

struct BrokenModule {
    std::string name;
    // Puts a module file named `fileName` in place in `folder` (or not); answers its path.
    std::function<fs::path(const fs::path& folder, const std::string& fileName)> file;
    std::string reason;  // part of the failure
};

const BrokenModule kBroken[] = {
    {"Missing", [](const fs::path& folder, const std::string& fileName) { return folder / fileName; },
     "cannot open shared object file"},
    {"NotALibrary",
     [](const fs::path& folder, const std::string& fileName) {
         TempFolder::write(folder / fileName, std::string(256, 'x'));
         return folder / fileName;
     },
     "invalid ELF header"},
    {"WithoutTheEntry",
     [](const fs::path& folder, const std::string& fileName) {
         // The engine module of the same build: a module, but with another entry.
         fs::copy_file(kLib / "libKorvidEngines.so", folder / fileName);
         return folder / fileName;
     },
     "no korvid"},
};

class BackendModuleUnavailable : public ::testing::TestWithParam<BrokenModule> {};

TEST_P(BackendModuleUnavailable, EachBackendAnswersAsUnavailableAndTheCauseIsLoggedOnce) {
    TempFolder folder;
    LogCapture log;
    VirtualMainQueue queue;
    const BrokenModule& broken = GetParam();

    ModuleCalendarStore::Module calendarModule(broken.file(folder.path(), CalendarModuleEntry::kFileName),
                                               "The calendar client");
    ModuleCalendarStore store("UTC", calendarModule);
    int changes = 0;
    store.setChangeHandler([&] { ++changes; });
    EXPECT_EQ(store.access(), CalendarAccess::denied);
    EXPECT_TRUE(store.calendars().empty());
    std::optional<std::vector<AgendaEvent>> fetched;
    store.fetch({Date{0}, Date{86400}, {"personal"}}, [&](std::vector<AgendaEvent> events) { fetched = events; });
    ASSERT_TRUE(fetched) << "the fetch is answered at once";
    EXPECT_TRUE(fetched->empty());
    store.requestAccess();
    EXPECT_EQ(store.access(), CalendarAccess::denied);

    ModuleHttpClient::Module httpModule(broken.file(folder.path(), HttpModuleEntry::kFileName), "The HTTP client");
    ModuleHttpClient http(queue, httpModule);
    for (int request = 0; request < 2; ++request) {
        const auto response = answer(http, queue, "http://127.0.0.1:9/");
        ASSERT_TRUE(response) << "every request is answered";
        EXPECT_FALSE(response->body);
        EXPECT_NE(response->error.find(broken.reason), std::string::npos) << response->error;
    }
    // A request dropped with its client is never answered.
    {
        ModuleHttpClient gone(queue, httpModule);
        gone.get("http://127.0.0.1:9/", [](HttpClient::Response) { ADD_FAILURE() << "answered after its client"; });
    }
    queue.runDue();

    ModuleSoundPlayer::Module soundModule(broken.file(folder.path(), SoundModuleEntry::kFileName), "The sound player");
    ModuleSoundPlayer sounds(soundModule);
    sounds.play("Glass");
    sounds.play("Hero");

    ModuleShareTargets::Module shareModule(broken.file(folder.path(), ShareModuleEntry::kFileName),
                                           "The share menu's application list");
    ModuleShareTargets share(shareModule);
    const fs::path notes = folder / "notes.txt";
    TempFolder::write(notes, "Some notes\n");
    for (int question = 0; question < 2; ++question) EXPECT_TRUE(share.applicationsFor({notes}).empty());
    DesktopEntry viewer;
    viewer.id = "org.example.Viewer";
    EXPECT_FALSE(share.open(viewer, {notes}));

    ModuleAudioHardware::Module audioModule(broken.file(folder.path(), AudioModuleEntry::kFileName),
                                            "The sound server client");
    ModuleAudioHardware hardware(queue, audioModule);
    int audioChanges = 0;
    Cancellable observation = hardware.observe([&] { ++audioChanges; });
    queue.advance(ModuleAudioHardware::kOpenDelay);
    EXPECT_TRUE(audioModule.tried());
    std::optional<int> written;
    hardware.setSinkVolume("alpha", {1000, 1000}, [&](int error) { written = error; });
    queue.runDue();
    EXPECT_EQ(written, AudioHardware::kNoConnection);
    EXPECT_EQ(hardware.state(), AudioHardwareState{});
    EXPECT_EQ(audioChanges, 0);
    EXPECT_TRUE(hardware.flush(1));
    ModuleAppAudioTaps taps(queue, audioModule);
    std::optional<AppAudioTaps::Result> built;
    taps.build(1, [&](AppAudioTaps::Result result) { built = std::move(result); });
    queue.runDue();
    ASSERT_TRUE(built && std::holds_alternative<std::string>(*built));
    EXPECT_EQ(std::get<std::string>(*built).rfind("create tap: cannot load ", 0), 0u) << std::get<std::string>(*built);
    EXPECT_NE(std::get<std::string>(*built).find(broken.reason), std::string::npos) << std::get<std::string>(*built);

    const auto lines = unavailableLines(log);
    ASSERT_EQ(lines.size(), 5u) << "one line for each module";
    const std::vector<std::string> features{"The calendar client", "The HTTP client", "The sound player",
                                            "The share menu's application list", "The sound server client"};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind(features[i] + " is unavailable: cannot load " + folder.path().string(), 0), 0u)
            << lines[i];
        EXPECT_NE(lines[i].find(broken.reason), std::string::npos) << lines[i];
    }
    EXPECT_EQ(changes, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BackendModuleUnavailable, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<BrokenModule>& testCase) { return testCase.param.name; });

// A module whose code speaks over GIO's shared session-bus connection, and
// its first use; what it answers is kept until the test ends.
struct GioBusModule {
    std::string name;
    std::function<std::shared_ptr<void>(const fs::path& folder)> use;
};

const GioBusModule kGioBusModules[] = {
    {"Calendar",
     [](const fs::path&) -> std::shared_ptr<void> {
         // The store as the module's entry makes it; its client starts asking
         // the bus for a calendar server that never comes. It is never
         // destroyed: a client left waiting on a bus that has gone would hold
         // up its destruction, and the test's process ends with it.
         static ModuleCalendarStore::Module module(kLib / CalendarModuleEntry::kFileName, "The calendar client");
         const CalendarModuleEntry* entry = module.entry();
         EXPECT_NE(entry, nullptr) << module.failure();
         if (entry) keptCalendarStore = entry->calendarStore("UTC").release();
         return nullptr;
     }},
    {"Share",
     [](const fs::path& folder) -> std::shared_ptr<void> {
         ModuleShareTargets::Module module(kLib / ShareModuleEntry::kFileName, "The share menu's application list");
         ModuleShareTargets share(module);
         TempFolder::write(folder / "notes.txt", "Some notes\n");
         share.applicationsFor({folder / "notes.txt"});
         EXPECT_EQ(module.failure(), "");
         return nullptr;
     }},
};

class GioBusModuleLoss : public ::testing::TestWithParam<GioBusModule> {};

// GIO ends a process whose shared connection closes with SIGTERM unless that
// is turned off; the module turns it off before its own code uses the bus, so
// the bus going away leaves the process to its own watch.
TEST_P(GioBusModuleLoss, TheSessionBusGoingAwayLeavesTheProcessRunning) {
    TempFolder folder;
    // A bus that starts no services: no calendar server comes up.
    TempFolder::write(folder / "bus.conf",
                      "<busconfig><type>session</type><listen>unix:path=" + (folder / "bus").string() +
                          "</listen><policy context=\"default\"><allow send_destination=\"*\"/>"
                          "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    TestProcess bus({"dbus-daemon", "--config-file=" + (folder / "bus.conf").string(), "--nofork", "--nopidfile",
                     "--print-address=1"},
                    {});
    const std::optional<std::string> address = bus.started() ? bus.readLine(60s) : std::nullopt;
    REQUIRE_COMPONENT(address && !address->empty(), "no dbus-daemon");
    // The test runs in a process of its own: GIO's shared connection is made here.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);

    const std::shared_ptr<void> used = GetParam().use(folder.path());

    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(connection, nullptr);
    EXPECT_FALSE(g_dbus_connection_get_exit_on_close(connection));
    ASSERT_EQ(::kill(bus.pid(), SIGKILL), 0);
    // GIO tells of the closed connection on the context it was made on.
    EXPECT_TRUE(eventually([&] {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        return g_dbus_connection_is_closed(connection);
    }));
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_object_unref(connection);
}

INSTANTIATE_TEST_SUITE_P(Cases, GioBusModuleLoss, ::testing::ValuesIn(kGioBusModules),
                         [](const ::testing::TestParamInfo<GioBusModule>& testCase) { return testCase.param.name; });

// A session bus that takes GIO's connection and never answers: the share
// menu's questions are answered as without the module, while the bus still
// holds the connection, rather than waiting for it on the caller's thread.
TEST(BackendModules, TheShareModuleAnswersAsUnavailableWhileTheSessionBusDoesNotAnswer) {
    TempFolder folder;
    SilentBus bus(folder / "bus");
    ASSERT_TRUE(bus.listening());
    // The test runs in a process of its own: GIO's shared connection is made here.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    // An application for plain text, which GIO would list and start (and
    // starting one tells the session bus).
    TempFolder::write(folder / "opener", "#!/bin/sh\ntouch \"$0.started\"\n");
    fs::permissions(folder / "opener", fs::perms::owner_all);
    TempFolder::write(folder / "data/applications/korvid-share-test.desktop",
                      "[Desktop Entry]\nType=Application\nName=Korvid Share Test\nExec=" +
                          (folder / "opener").string() + " %F\nMimeType=text/plain;\n");
    TempFolder::write(folder / "data/applications/mimeinfo.cache",
                      "[MIME Cache]\ntext/plain=korvid-share-test.desktop;\n");
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    TempFolder::write(folder / "notes.txt", "Some notes\n");
    ModuleShareTargets::Module module(kLib / ShareModuleEntry::kFileName, "The share menu's application list");
    ModuleShareTargets share(module);
    DesktopEntry viewer;
    viewer.id = "korvid-share-test";

    // Asked on a thread of its own, so that a question that waits for the bus
    // holds up only that thread: the bus lets go of its connections then.
    struct Answers {
        std::vector<DesktopEntry> applications;
        bool opened = true;
    };
    std::future<Answers> asked = std::async(std::launch::async, [&] {
        Answers answers;
        answers.applications = share.applicationsFor({folder / "notes.txt"});
        answers.opened = share.open(viewer, {folder / "notes.txt"});
        return answers;
    });
    if (asked.wait_for(30s) != std::future_status::ready) {
        ADD_FAILURE() << "the questions waited for a bus that does not answer";
        bus.close();
        asked.wait();
        return;
    }
    const Answers answers = asked.get();
    EXPECT_TRUE(answers.applications.empty());
    EXPECT_FALSE(answers.opened);
    EXPECT_FALSE(fs::exists(folder / "opener.started"));
    EXPECT_EQ(module.failure(), "");
    EXPECT_TRUE(eventually([&] { return bus.openConnections() == 1; })) << "GIO's connection waits for the bus";
}

// The same bus under the calendar: the store is made and answers "denied",
// and goes again, while the bus still holds GIO's connection.
TEST(BackendModules, TheCalendarModuleAnswersAsDeniedWhileTheSessionBusDoesNotAnswer) {
    TempFolder folder;
    SilentBus bus(folder / "bus");
    ASSERT_TRUE(bus.listening());
    // The test runs in a process of its own: GIO's shared connection is made here.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    ModuleCalendarStore::Module module(kLib / CalendarModuleEntry::kFileName, "The calendar client");

    // On a thread of its own, as above.
    std::future<bool> asked = std::async(std::launch::async, [&] {
        ModuleCalendarStore store("UTC", module);
        store.setChangeHandler([] {});
        return eventually([&] { return store.access() == CalendarAccess::denied; });
    });
    if (asked.wait_for(30s) != std::future_status::ready) {
        ADD_FAILURE() << "the calendar waited for a bus that does not answer";
        bus.close();
        asked.wait();
        return;
    }
    EXPECT_TRUE(asked.get()) << "the store without an answering bus ends as denied";
    EXPECT_EQ(module.failure(), "");
    EXPECT_TRUE(eventually([&] { return bus.openConnections() == 1; })) << "GIO's connection waits for the bus";
}

}  // namespace
