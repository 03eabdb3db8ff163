// Starts the real Korvid program headless and ends it with a signal, or by
// taking its X server away.

#include "Platform/Linux/JournalLogSink.h"
#include "Services/Clipboard/ClipboardService.h"

#include "tests/TestComponents.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/InstanceLockFile.h"
#include "tests/Support/OrphanReaper.h"
#include "tests/Support/ScriptedBus.h"
#include "tests/Support/SilentBus.h"
#include "tests/Support/SilentCalendarServer.h"
#include "tests/Support/TempFolder.h"
#include "tests/Support/XKeyGrabs.h"
#include "tests/Support/XvfbServer.h"
#include "tests/TestPaths.h"
#include "tests/nowplaying/TestProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <optional>
#include <set>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

// Last: Xlib defines macros (None, Bool, Status) that clash with other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;

const std::string kKorvid = std::string(TestPaths::bin()) + "/Korvid";

// These bound a hang only; they measure nothing.
constexpr auto kStartLimit = 30s;
constexpr auto kExitLimit = 30s;

// The signals whose handlers the process has installed, from /proc.
std::optional<unsigned long long> caughtSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    return std::nullopt;
}

bool catches(unsigned long long mask, int signo) { return (mask >> (signo - 1)) & 1ULL; }

bool startsWithAny(const char* entry, std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names)
        if (std::string_view(entry).substr(0, name.size()) == name) return true;
    return false;
}

class KorvidProcess {
public:
    // `home` stands in for the user's home, configuration and data folders
    // (Korvid then starts with the default settings); `display` replaces
    // DISPLAY (empty: as inherited); `errorFile` receives standard error;
    // `platform` is Qt's ("xcb": on the X server, as in a desktop session);
    // `extra` holds "NAME=value" entries that replace inherited ones;
    // `program` is the Korvid program to start.
    explicit KorvidProcess(const std::filesystem::path& home, const std::string& display = {},
                           const std::string& errorFile = {}, const std::string& platform = "offscreen",
                           const std::vector<std::string>& extra = {}, std::string program = kKorvid) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (!startsWithAny(
                    *e, {"QT_QPA_PLATFORM=", "QT_QPA_OFFSCREEN_NO_GLX=", "LSAN_OPTIONS=", "HOME=", "XDG_CONFIG_HOME=",
                         "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "XDG_STATE_HOME=", "KORVID_SUPPORT_DIR="}) &&
                (display.empty() || std::strncmp(*e, "DISPLAY=", 8) != 0) &&
                std::none_of(extra.begin(), extra.end(), [e](const std::string& entry) {
                    return std::string_view(*e).starts_with(entry.substr(0, entry.find('=') + 1));
                }))
                env.emplace_back(*e);
        env.insert(env.end(), extra.begin(), extra.end());
        env.emplace_back("QT_QPA_PLATFORM=" + platform);
        // Qt's offscreen platform would otherwise open an X connection of its
        // own for GLX, which Xlib ends the process over when the server goes.
        if (platform == "offscreen") env.emplace_back("QT_QPA_OFFSCREEN_NO_GLX=1");
        // The leak checker of the sanitizer build knows the libraries' own
        // one-time allocations (fontconfig's caches and the like).
        env.push_back(std::string("LSAN_OPTIONS=") + TestPaths::lsanOptions());
        env.emplace_back("HOME=" + home.string());
        for (const char* folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            env.emplace_back(std::string(folder) + "=" + (home / folder).string());
        if (!display.empty()) env.emplace_back("DISPLAY=" + display);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        char* argv[] = {program.data(), nullptr};

        // The child starts with default dispositions and nothing blocked,
        // whatever this test process was given.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attr, &all);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!errorFile.empty())
            posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        spawnError = posix_spawn(&pid, program.c_str(), &actions, &attr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        if (spawnError != 0) pid = -1;
    }

    ~KorvidProcess() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // Waits until the process handles SIGTERM and SIGINT itself.
    bool waitUntilReady() const {
        const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (const auto mask = caughtSignals(pid); mask && catches(*mask, SIGTERM) && catches(*mask, SIGINT))
                return true;
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) return false;  // ended early
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // The wait status once the process has ended, or none if it is still running.
    std::optional<int> waitForExit() {
        const auto deadline = std::chrono::steady_clock::now() + kExitLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                pid = -1;
                return status;
            }
            if (r < 0 && errno != EINTR) return std::nullopt;
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

    pid_t pid = -1;
    int spawnError = 0;
};

TEST(KorvidProcessTest, QuitsWithStatusZeroOnTerminationSignals) {
    for (const int signo : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signo));
        TempFolder folder;
        KorvidProcess korvid(folder.path());
        ASSERT_EQ(korvid.spawnError, 0) << "cannot start " << kKorvid << ": " << std::strerror(korvid.spawnError);
        ASSERT_TRUE(korvid.waitUntilReady()) << "Korvid ended or never installed its signal handlers";

        ASSERT_EQ(::kill(korvid.pid, signo), 0);
        const std::optional<int> status = korvid.waitForExit();
        ASSERT_TRUE(status) << "Korvid did not quit after the signal";
        EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
        EXPECT_EQ(WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, 0);
    }
}

// Start-up is over once Korvid holds its default hot key (⌥⌘V), the last
// thing it asks of the X server before it runs.
bool startedOn(const XvfbServer& server) {
    Display* observer = XOpenDisplay(server.display().c_str());
    if (!observer) return false;
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    bool grabbed = false;
    while (!(grabbed = XKeyGrabs::isGrabbedByAnotherClient(observer, XK_v)) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    XCloseDisplay(observer);
    return grabbed;
}

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the sanitizers and the C library's allocator print when the heap breaks.
bool reportsHeapTrouble(const std::string& errors) {
    for (const char* sign : {"Sanitizer", "malloc", "tcache", "double free", "corrupted", "free():", "Segmentation"})
        if (errors.find(sign) != std::string::npos) return true;
    return false;
}

TEST(KorvidProcessTest, QuitsWithStatusOneAndOneLogLineWhenTheXServerGoesAway) {
    XvfbServer server;
    REQUIRE_COMPONENT(server.running(), "no private X server: " + server.failure());
    TempFolder folder;

    KorvidProcess korvid(folder.path(), server.display(), (folder.path() / "stderr").string());
    ASSERT_EQ(korvid.spawnError, 0);
    ASSERT_TRUE(korvid.waitUntilReady());
    ASSERT_TRUE(startedOn(server)) << "Korvid never grabbed its hot key";
    int running = 0;
    ASSERT_EQ(::waitpid(korvid.pid, &running, WNOHANG), 0) << "Korvid ended on its own";

    server.kill();
    const std::optional<int> status = korvid.waitForExit();
    ASSERT_TRUE(status) << "Korvid kept running without its X server";
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
    EXPECT_EQ(WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, 1);

    std::ifstream in(folder.path() / "stderr");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("Sanitizer"), std::string::npos) << text.str();
    if (!JournalLogSink::isReachable()) {  // else the line went to the journal
        // Our lines about the X server (other services log their own errors,
        // such as a missing power daemon), not what Qt itself may print.
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);)
            if (line.find(" Korvid[") != std::string::npos && line.find("X server") != std::string::npos)
                lines.push_back(line);
        ASSERT_EQ(lines.size(), 1u) << text.str();
        EXPECT_NE(lines[0].find("error app: Lost the connection to the X server " + server.display()),
                  std::string::npos)
            << lines[0];
    }
}

// Korvid on the X server as a desktop session runs it (Qt's own X11
// platform, which ends the process from inside its event loop when the
// server goes): losing the server and SIGTERM run the same quit. The local
// API runs (a client was allowed before) and removes api.json at the end;
// nothing breaks the heap.
TEST(KorvidProcessTest, TheXServerGoingAwayAndSIGTERMRunTheSameQuit) {
    for (const bool serverLoss : {true, false}) {
        SCOPED_TRACE(serverLoss ? "the X server went away" : "SIGTERM");
        XvfbServer server;
        REQUIRE_COMPONENT(server.running(), "no private X server: " + server.failure());
        TempFolder folder;
        const std::filesystem::path support = folder.path() / "XDG_DATA_HOME" / "Korvid";
        TempFolder::write(support / "api-clients.json",
                          R"([{"id":"A","name":"Deploy","tokenHash":"ab","scopes":["island"],"created":1}])");
        const std::filesystem::path errors = folder.path() / "stderr";

        KorvidProcess korvid(folder.path(), server.display(), errors.string(), "xcb");
        ASSERT_EQ(korvid.spawnError, 0);
        ASSERT_TRUE(korvid.waitUntilReady());
        ASSERT_TRUE(startedOn(server)) << "Korvid never grabbed its hot key; " << readText(errors);
        const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
        while (!std::filesystem::exists(support / "api.json") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(std::filesystem::exists(support / "api.json")) << "the local API never announced itself";

        if (serverLoss)
            server.kill();
        else
            ASSERT_EQ(::kill(korvid.pid, SIGTERM), 0);
        const std::optional<int> status = korvid.waitForExit();
        ASSERT_TRUE(status) << "Korvid did not quit";
        EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0) << "; "
                                        << readText(errors);
        EXPECT_EQ(WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, serverLoss ? 1 : 0);
        EXPECT_FALSE(reportsHeapTrouble(readText(errors))) << readText(errors);
        EXPECT_FALSE(std::filesystem::exists(support / "api.json")) << "api.json is removed at quit";
    }
}

// A note typed a moment before the X server goes is saved: the quit writes
// it (its own save would have come 0.8 s later). The quit as the application
// wires it, in a program of its own whose note the test can type.
TEST(KorvidProcessTest, ANoteTypedJustBeforeTheXServerGoesIsSaved) {
    XvfbServer server;
    REQUIRE_COMPONENT(server.running(), "no private X server: " + server.failure());
    TempFolder folder;
    TestProcess helper({std::string(TestPaths::bin()) + "/korvid-quit-helper"},
                       {{"DISPLAY", server.display()},
                        {"QT_QPA_PLATFORM", "xcb"},
                        {"KORVID_SUPPORT_DIR", folder.path().string()},
                        {"XDG_CONFIG_HOME", (folder.path() / "config").string()}});
    ASSERT_TRUE(helper.started());
    ASSERT_EQ(helper.readLine(kStartLimit), "ready");
    ASSERT_TRUE(helper.write("note typed just before the loss\n"));
    ASSERT_EQ(helper.readLine(kStartLimit), "noted");
    server.kill();
    EXPECT_EQ(helper.wait(kExitLimit), 1) << "the status of a lost X server";
    EXPECT_NE(readText(folder.path() / "notes.json").find("typed just before the loss"), std::string::npos)
        << readText(folder.path() / "notes.json");
}

// The children of this process other than `known`, reaping those that ended,
// until none is left or the deadline passes; what is left is described.
std::vector<std::string> childrenLeft(const std::vector<pid_t>& known) {
    const auto deadline = std::chrono::steady_clock::now() + kExitLimit;
    for (;;) {
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            const pid_t pid = std::stoi(name);
            const std::string stat = readText(entry.path() / "stat");
            std::istringstream fields(stat.substr(stat.rfind(')') + 1));
            char state = 0;
            pid_t parent = 0;
            if (!(fields >> state >> parent) || parent != ::getpid()) continue;
            if (std::find(known.begin(), known.end(), pid) != known.end()) continue;
            if (::waitpid(pid, nullptr, WNOHANG) == pid) continue;  // it ended
            std::string command = readText(entry.path() / "cmdline");
            std::replace(command.begin(), command.end(), '\0', ' ');
            left.push_back(name + ": " + command);
        }
        if (left.empty() || std::chrono::steady_clock::now() > deadline) return left;
        std::this_thread::sleep_for(20ms);
    }
}

// Ends what a failed check left behind.
void killChildren(const std::vector<pid_t>& known) {
    for (const std::string& child : childrenLeft(known)) {
        const pid_t pid = std::stoi(child);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

// Korvid follows GNOME's animation setting through a `gsettings monitor`
// child for as long as it runs; that child, like every other one, ends with
// Korvid however Korvid ends: killed outright, or quitting from inside Qt's
// X11 platform when the X server goes. A stand-in gsettings (first in PATH)
// writes its process id and waits.
TEST(KorvidProcessTest, NoChildOutlivesKorvidKilledOrLeftWithoutItsXServer) {
    for (const bool serverLoss : {false, true}) {
        SCOPED_TRACE(serverLoss ? "the X server went away" : "SIGKILL");
        XvfbServer server;
        REQUIRE_COMPONENT(server.running(), "no private X server: " + server.failure());
        TempFolder folder;
        const std::filesystem::path bin = folder.path() / "bin";
        const std::filesystem::path monitor = folder.path() / "monitor";
        TempFolder::write(bin / "gsettings",
                          "#!/bin/sh\n"
                          "case \"$1\" in\n"
                          "  get) echo true ;;\n"
                          "  monitor) echo $$ > '" +
                              monitor.string() + ".tmp' && mv '" + monitor.string() + ".tmp' '" + monitor.string() +
                              "'; exec sleep 600 ;;\n"
                              "esac\n");
        std::filesystem::permissions(bin / "gsettings", std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        const std::filesystem::path errors = folder.path() / "stderr";
        OrphanReaper reaper;

        KorvidProcess korvid(folder.path(), server.display(), errors.string(), serverLoss ? "xcb" : "offscreen",
                             {"PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin")});
        ASSERT_EQ(korvid.spawnError, 0);
        ASSERT_TRUE(korvid.waitUntilReady());
        ASSERT_TRUE(startedOn(server)) << "Korvid never grabbed its hot key; " << readText(errors);
        const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
        while (!std::filesystem::exists(monitor) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(std::filesystem::exists(monitor)) << "Korvid never followed the animation setting";

        if (serverLoss)
            server.kill();
        else
            ASSERT_EQ(::kill(korvid.pid, SIGKILL), 0);
        ASSERT_TRUE(korvid.waitForExit()) << "Korvid did not end";
        const std::vector<std::string> left = childrenLeft({server.pid()});
        EXPECT_TRUE(left.empty()) << "left running: " << ::testing::PrintToString(left) << "\n" << readText(errors);
        killChildren({server.pid()});
    }
}

// The children the island's first frame does not need start once its window
// is on screen, not during the start: a stand-in gsettings (first in PATH)
// lists the windows of its parent, Korvid, that are on screen as it starts,
// both when it is asked for GNOME's setting and when it follows it.
TEST(KorvidProcessTest, ChildrenTheFirstFrameDoesNotNeedStartOnceTheIslandIsOnScreen) {
    XvfbServer server;
    REQUIRE_COMPONENT(server.running(), "no private X server: " + server.failure());
    REQUIRE_COMPONENT(std::system("command -v xdotool >/dev/null") == 0, "no xdotool");
    TempFolder folder;
    const std::filesystem::path bin = folder.path() / "bin";
    TempFolder::write(bin / "gsettings",
                      "#!/bin/sh\n"
                      "out=\"$(dirname \"$0\")/../$1\"\n"
                      "xdotool search --onlyvisible --pid $PPID > \"$out.tmp\" 2>/dev/null\n"
                      "mv \"$out.tmp\" \"$out\"\n"
                      "case \"$1\" in\n"
                      "  get) echo true ;;\n"
                      "  monitor) exec sleep 600 ;;\n"
                      "esac\n");
    std::filesystem::permissions(bin / "gsettings", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    const std::filesystem::path errors = folder.path() / "stderr";

    KorvidProcess korvid(folder.path(), server.display(), errors.string(), "xcb",
                         {"PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin")});
    ASSERT_EQ(korvid.spawnError, 0);
    for (const char* run : {"get", "monitor"}) {
        SCOPED_TRACE(run);
        const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
        while (!std::filesystem::exists(folder.path() / run) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(std::filesystem::exists(folder.path() / run)) << "gsettings never ran; " << readText(errors);
        EXPECT_FALSE(readText(folder.path() / run).empty())
            << "gsettings started before any window of Korvid's was on screen";
    }
}

// The shared libraries mapped into process `pid` whose file names contain one of `parts`.
std::vector<std::string> mappedLibraries(pid_t pid, std::initializer_list<std::string_view> parts) {
    std::vector<std::string> found;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        const size_t path = line.find('/');
        if (path == std::string::npos) continue;
        const std::string file = std::filesystem::path(line.substr(path)).filename().string();
        for (const std::string_view part : parts)
            if (file.find(part) != std::string::npos && std::find(found.begin(), found.end(), file) == found.end())
                found.push_back(file);
    }
    return found;
}

// A private session bus daemon listening in `folder`, and its address (empty
// when it gave none).
struct PrivateBus {
    explicit PrivateBus(const std::filesystem::path& folder)
        : daemon({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
                  "--address=unix:path=" + (folder / "bus").string()},
                 {}) {
        if (daemon.started()) address = daemon.readLine(kStartLimit).value_or("");
    }

    TestProcess daemon;
    std::string address;
};

// The session bus going away under Korvid (a private bus daemon, killed) is
// said in one log line, and Korvid quits through its normal path with the
// status of a lost session. With `calendarOpened` the bus goes only once the
// calendar module (on by default, opened a few seconds after start) is
// mapped: its client speaks over GIO's shared connection, which must not end
// Korvid with a signal of its own.
void loseTheSessionBus(bool calendarOpened) {
    XvfbServer server;
    REQUIRE_COMPONENT(server.running(), "no private X server: " + server.failure());
    TempFolder folder;
    PrivateBus bus(folder.path());
    REQUIRE_COMPONENT(bus.daemon.started() && !bus.address.empty(), "no dbus-daemon");
    const std::filesystem::path errors = folder.path() / "stderr";

    KorvidProcess korvid(folder.path(), server.display(), errors.string(), "offscreen",
                         {"DBUS_SESSION_BUS_ADDRESS=" + bus.address});
    ASSERT_EQ(korvid.spawnError, 0);
    ASSERT_TRUE(korvid.waitUntilReady());
    ASSERT_TRUE(startedOn(server)) << "Korvid never grabbed its hot key; " << readText(errors);
    if (calendarOpened) {
        const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
        while (mappedLibraries(korvid.pid, {"libKorvidCalendar"}).empty() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        ASSERT_FALSE(mappedLibraries(korvid.pid, {"libKorvidCalendar"}).empty())
            << "the calendar module was never opened; " << readText(errors);
    }
    int running = 0;
    ASSERT_EQ(::waitpid(korvid.pid, &running, WNOHANG), 0) << "Korvid ended on its own: " << readText(errors);
    ASSERT_EQ(::kill(bus.daemon.pid(), SIGKILL), 0);
    const std::optional<int> status = korvid.waitForExit();
    ASSERT_TRUE(status) << "Korvid kept running without its session bus";
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
    EXPECT_EQ(WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, 1) << readText(errors);
    EXPECT_FALSE(reportsHeapTrouble(readText(errors))) << readText(errors);
    if (!JournalLogSink::isReachable()) {  // else the line went to the journal
        std::vector<std::string> lines;
        std::istringstream text(readText(errors));
        for (std::string line; std::getline(text, line);)
            if (line.find(" Korvid[") != std::string::npos && line.find("session bus") != std::string::npos)
                lines.push_back(line);
        ASSERT_EQ(lines.size(), 1u) << readText(errors);
        EXPECT_NE(lines[0].find("error app: Lost the connection to the session bus; quitting"), std::string::npos)
            << lines[0];
    }
}

TEST(KorvidProcessTest, LosingTheSessionBusLogsOneLineAndQuitsWithStatusOne) { loseTheSessionBus(false); }

TEST(KorvidProcessTest, LosingTheSessionBusWithTheCalendarModuleOpenedQuitsWithStatusOne) { loseTheSessionBus(true); }

// Folders where Korvid's files should be: it starts all the same, names each
// file in its log, and leaves the folders there.
TEST(KorvidProcessTest, StartsWithFoldersInPlaceOfItsFiles) {
    TempFolder folder;
    const std::filesystem::path support = folder.path() / "XDG_DATA_HOME" / "Korvid";
    const char* files[] = {"shelf.json",   "clipboard.json",       "notes.json",    "quick.json",
                           "watches.json", "watch-templates.json", "profiles.json", "api-clients.json"};
    for (const char* file : files) std::filesystem::create_directories(support / file / "the user's folder");
    const std::filesystem::path errors = folder.path() / "stderr";
    KorvidProcess korvid(folder.path(), {}, errors.string());
    ASSERT_EQ(korvid.spawnError, 0);
    ASSERT_TRUE(korvid.waitUntilReady());
    // The files are read at start; the clipboard's when its section starts.
    const auto named = [&](const char* file) {
        return readText(errors).find(std::string(file) + " could not be used (Is a directory)") != std::string::npos;
    };
    if (!JournalLogSink::isReachable()) {  // else the lines went to the journal
        const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
        while (!std::all_of(std::begin(files), std::end(files), named) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        for (const char* file : files) EXPECT_TRUE(named(file)) << file << "\n" << readText(errors);
    }
    int running = 0;
    ASSERT_EQ(::waitpid(korvid.pid, &running, WNOHANG), 0) << "Korvid ended: " << readText(errors);
    ASSERT_EQ(::kill(korvid.pid, SIGTERM), 0);
    const std::optional<int> status = korvid.waitForExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << readText(errors);
    for (const char* file : files) {
        // Left alone, or moved aside with what it held; never deleted.
        bool kept = std::filesystem::exists(support / file / "the user's folder");
        for (const auto& entry : std::filesystem::directory_iterator(support))
            if (entry.path().filename().string().starts_with(std::string(file) + ".unreadable-"))
                kept = kept || std::filesystem::exists(entry.path() / "the user's folder");
        EXPECT_TRUE(kept) << file;
    }
}

// Which of the audio module's libraries `pid` maps: the module, the sound
// server's client and its codecs, and KissFFT.
std::vector<std::string> audioModuleLibraries(pid_t pid) {
    return mappedLibraries(pid, {"libKorvidAudio", "libpulse", "libsndfile", "libkissfft"});
}

// The client libraries of the calendar server, libcurl, libcanberra, Qt
// Multimedia and GIO are opened by the features that use them, at their first
// use: a start with the calendar section off maps none of them. The sound
// server's client opens by itself a moment after the start: with that moment
// put off far beyond this test, nothing of it is mapped once the start is
// over; with the program's own delay it is mapped soon after.
TEST(KorvidProcessTest, AStartMapsNoLibraryOfAFeatureNotInUse) {
    XvfbServer server;
    REQUIRE_COMPONENT(server.running(), "no private X server: " + server.failure());
    for (const bool delayedForTheTest : {true, false}) {
        SCOPED_TRACE(delayedForTheTest ? "the audio module put off" : "the program's own delay");
        TempFolder folder;
        TempFolder::write(
            folder.path() / "XDG_CONFIG_HOME" / "Korvid" / "defaults.json",
            R"({"format": 1, "values": {"OnboardingCompleted": true, "DisabledSections": ["calendar"]}})");
        const std::filesystem::path errors = folder.path() / "stderr";
        std::vector<std::string> extra;
        if (delayedForTheTest) extra.emplace_back("KORVID_AUDIO_MODULE_DELAY=3600");
        KorvidProcess korvid(folder.path(), server.display(), errors.string(), "xcb", extra);
        ASSERT_EQ(korvid.spawnError, 0);
        ASSERT_TRUE(korvid.waitUntilReady());
        ASSERT_TRUE(startedOn(server)) << "Korvid never grabbed its hot key; " << readText(errors);
        EXPECT_EQ(mappedLibraries(korvid.pid, {"libecal", "libedataserver", "libcurl", "libcanberra",
                                               "libQt6Multimedia", "libgio"}),
                  std::vector<std::string>{});
        if (delayedForTheTest) {
            EXPECT_EQ(audioModuleLibraries(korvid.pid), std::vector<std::string>{});
        } else {
            const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
            while (mappedLibraries(korvid.pid, {"libKorvidAudio"}).empty() &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(50ms);
            EXPECT_EQ(mappedLibraries(korvid.pid, {"libKorvidAudio"}), std::vector<std::string>{"libKorvidAudio.so"})
                << "the audio module opens after the start";
        }
        ASSERT_EQ(::kill(korvid.pid, SIGTERM), 0);
        const std::optional<int> status = korvid.waitForExit();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << readText(errors);
    }
}

// A Korvid whose lib/ folder lacks the backend modules: the calendar section
// (on by default) and the sound server's mirror say in the log that their
// clients are unavailable, and the rest of Korvid runs and quits as always.
// The program itself links none of the audio module's libraries.
TEST(KorvidProcessTest, RunsOnWhenAFeaturesModuleCannotBeOpened) {
    XvfbServer server;
    REQUIRE_COMPONENT(server.running(), "no private X server: " + server.failure());
    TempFolder folder;
    // The program beside an empty lib/ (linked where the file system allows, else copied).
    const std::filesystem::path program = folder.path() / "install" / "bin" / "Korvid";
    std::filesystem::create_directories(program.parent_path());
    std::filesystem::create_directories(folder.path() / "install" / "lib");
    std::error_code linkError;
    std::filesystem::create_hard_link(kKorvid, program, linkError);
    if (linkError) std::filesystem::copy_file(kKorvid, program);
    const std::filesystem::path errors = folder.path() / "stderr";

    KorvidProcess korvid(folder.path(), server.display(), errors.string(), "xcb", {}, program.string());
    ASSERT_EQ(korvid.spawnError, 0);
    ASSERT_TRUE(korvid.waitUntilReady());
    ASSERT_TRUE(startedOn(server)) << "Korvid never grabbed its hot key; " << readText(errors);
    if (!JournalLogSink::isReachable()) {  // else the lines went to the journal
        for (const auto& [feature, module] : {std::pair{"The calendar client", "libKorvidCalendar.so"},
                                              std::pair{"The sound server client", "libKorvidAudio.so"}}) {
            const std::string expected = std::string("error app: ") + feature + " is unavailable: cannot load " +
                                         (folder.path() / "install" / "lib" / module).string();
            const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
            while (readText(errors).find(expected) == std::string::npos && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(50ms);
            EXPECT_NE(readText(errors).find(expected), std::string::npos) << readText(errors);
        }
        EXPECT_EQ(audioModuleLibraries(korvid.pid), std::vector<std::string>{});
    }
    int running = 0;
    ASSERT_EQ(::waitpid(korvid.pid, &running, WNOHANG), 0) << "Korvid ended: " << readText(errors);
    ASSERT_EQ(::kill(korvid.pid, SIGTERM), 0);
    const std::optional<int> status = korvid.waitForExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << readText(errors);
    EXPECT_FALSE(reportsHeapTrouble(readText(errors))) << readText(errors);
}

// A top-level window titled `title`, on screen (mapped and viewable) on `server`.
bool windowOnScreen(const XvfbServer& server, const std::string& title) {
    Display* display = XOpenDisplay(server.display().c_str());
    if (!display) return false;
    // A window may go between listing it and asking about it.
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    bool shown = false;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !shown; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0;
            unsigned long left = 0;
            unsigned char* value = nullptr;
            if (XGetWindowProperty(display, children[i], name, 0, 256, False, utf8, &type, &format, &items, &left,
                                   &value) != Success ||
                !value)
                continue;
            XWindowAttributes attributes{};
            shown = std::string(reinterpret_cast<const char*>(value), items) == title &&
                    XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable;
            XFree(value);
        }
        if (children) XFree(children);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return shown;
}

// The island's window, on screen on `server`.
bool islandOnScreen(const XvfbServer& server) { return windowOnScreen(server, "Korvid Island"); }

// Stores Korvid finds at its start (a returning user's settings, a note and
// a copied text), and whether each is still whole, with what it held.
class Stores {
public:
    explicit Stores(const std::filesystem::path& home)
        : support_(home / "XDG_DATA_HOME" / "Korvid"), config_(home / "XDG_CONFIG_HOME" / "Korvid") {
        TempFolder::write(config_ / "defaults.json", R"({"format": 1, "values": {"OnboardingCompleted": true}})");
        TempFolder::write(support_ / "notes.json",
                          R"([{"id":"5B9E4B0C-2D0F-4C7E-9E59-4A7D8C1E2F30","text":"a note kept","updatedAt":1}])");
        const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        TempFolder::write(support_ / "clipboard.json",
                          nlohmann::json::array({{{"id", "00000000-0000-4000-8000-000000000001"},
                                                  {"kind", "text"},
                                                  {"copiedAt", now - 60},
                                                  {"text", "a copy kept"},
                                                  {"isPinned", false},
                                                  {"contentHash", "hash-1"}}})
                              .dump());
    }

    // What is wrong with the stores; empty when each is whole and holds what it held.
    std::string trouble() const {
        std::string found;
        const auto holds = [&](const std::filesystem::path& file, const std::string& text) {
            const std::string content = readText(file);
            if (!nlohmann::json::accept(content))
                found += file.filename().string() + " is not whole: " + content + "\n";
            else if (content.find(text) == std::string::npos)
                found += file.filename().string() + " lost " + text + ": " + content + "\n";
        };
        holds(config_ / "defaults.json", "\"OnboardingCompleted\"");
        holds(support_ / "notes.json", "a note kept");
        holds(support_ / "clipboard.json", "a copy kept");
        for (const auto& entry : std::filesystem::directory_iterator(support_))
            if (entry.path().filename().string().find(".unreadable-") != std::string::npos)
                found += "moved aside: " + entry.path().filename().string() + "\n";
        return found;
    }

private:
    std::filesystem::path support_;
    std::filesystem::path config_;
};

// The lines of Korvid's own log in `errors` that contain `part` (the log goes
// to standard error where the session has no journal).
std::vector<std::string> logLines(const std::filesystem::path& errors, const std::string& part) {
    std::vector<std::string> lines;
    std::istringstream text(readText(errors));
    for (std::string line; std::getline(text, line);)
        if (line.find(" Korvid[") != std::string::npos && line.find(part) != std::string::npos) lines.push_back(line);
    return lines;
}

// A session bus that takes connections and never answers them; `connections`
// tells how many it took, when it can.
struct HungBus {
    std::string name;
    std::function<std::shared_ptr<void>(const std::filesystem::path& folder, std::string& address,
                                        std::function<int()>& connections)>
        make;
};

const HungBus kHungBuses[] = {
    {"ASocketThatNeverAnswers",
     [](const std::filesystem::path& folder, std::string& address, std::function<int()>& connections) {
         auto bus = std::make_shared<SilentBus>(folder / "bus");
         if (!bus->listening()) return std::shared_ptr<void>();
         address = bus->address();
         connections = [raw = bus.get()] { return raw->connections(); };
         return std::shared_ptr<void>(bus);
     }},
    {"AStoppedBusDaemon",
     [](const std::filesystem::path& folder, std::string& address, std::function<int()>&) {
         auto bus = std::make_shared<TestProcess>(
             std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
                                      "--address=unix:path=" + (folder / "bus").string()},
             std::map<std::string, std::optional<std::string>>{});
         if (!bus->started()) return std::shared_ptr<void>();
         address = bus->readLine(kStartLimit).value_or("");
         if (!address.empty()) ::kill(bus->pid(), SIGSTOP);
         return std::shared_ptr<void>(bus);
     }},
    {"ABusThatAnswersTheLoginOnly",
     [](const std::filesystem::path& folder, std::string& address, std::function<int()>& connections) {
         auto bus = std::make_shared<ScriptedBus>(folder / "bus", std::vector<ScriptedBus::Answer>{},
                                                  ScriptedBus::Answer::login);
         if (!bus->listening()) return std::shared_ptr<void>();
         address = bus->address();
         connections = [raw = bus.get()] { return raw->connections(); };
         return std::shared_ptr<void>(bus);
     }},
};

class KorvidWithAHungSessionBus : public ::testing::TestWithParam<HungBus> {};

// A session bus that is there but does not answer (a hung or stopped daemon)
// holds up nothing: the island comes on screen while the bus still has not
// answered a word, only the start's one question reached the bus (no library
// waits on it afterwards), the start says so in one line, and SIGTERM ends
// Korvid through its ordinary quit with its stores whole.
TEST_P(KorvidWithAHungSessionBus, ShowsTheIslandAndQuitsOnSIGTERM) {
    XvfbServer server;
    REQUIRE_COMPONENT(server.running(), "no private X server: " + server.failure());
    TempFolder folder;
    std::string address;
    std::function<int()> connections;
    const std::shared_ptr<void> bus = GetParam().make(folder.path(), address, connections);
    REQUIRE_COMPONENT(!address.empty(), "no hung bus (dbus-daemon missing?)");
    const Stores stores(folder.path());
    const std::filesystem::path errors = folder.path() / "stderr";

    KorvidProcess korvid(folder.path(), server.display(), errors.string(), "xcb",
                         {"DBUS_SESSION_BUS_ADDRESS=" + address});
    ASSERT_EQ(korvid.spawnError, 0);
    ASSERT_TRUE(eventually([&] { return islandOnScreen(server); }, kStartLimit))
        << "the island never came on screen; " << readText(errors);
    if (connections) {
        EXPECT_EQ(connections(), 1) << "only the start's probe reached the bus";
    }
    if (!JournalLogSink::isReachable()) {  // else the line went to the journal
        const std::vector<std::string> lines = logLines(errors, "The session bus");
        ASSERT_EQ(lines.size(), 1u) << readText(errors);
        EXPECT_NE(lines[0].find("error app: The session bus " + address + " did not answer within"), std::string::npos)
            << lines[0];
    }

    ASSERT_EQ(::kill(korvid.pid, SIGTERM), 0);
    const std::optional<int> status = korvid.waitForExit();
    ASSERT_TRUE(status) << "Korvid did not quit after SIGTERM";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << readText(errors);
    EXPECT_EQ(logLines(errors, "The quit did not finish"), std::vector<std::string>{}) << "the ordinary quit ran";
    EXPECT_EQ(stores.trouble(), "");
    EXPECT_FALSE(reportsHeapTrouble(readText(errors))) << readText(errors);
}

INSTANTIATE_TEST_SUITE_P(Cases, KorvidWithAHungSessionBus, ::testing::ValuesIn(kHungBuses),
                         [](const ::testing::TestParamInfo<HungBus>& testCase) { return testCase.param.name; });

// SIGTERM while Korvid's main thread is held inside a library: a session bus
// that answers the start's probe and then no connection more holds Qt's
// accessibility bridge (on the main thread, as the event loop begins) for
// good, so the signal's byte is never read. Korvid ends all the same, with
// its stores whole, and says the quit was cut short: in its log, and in its
// exit status (128 and the signal's number, as a shell reports it).
TEST(KorvidProcessTest, SIGTERMEndsKorvidWhileItsMainThreadIsHeld) {
    XvfbServer server;
    REQUIRE_COMPONENT(server.running(), "no private X server: " + server.failure());
    TempFolder folder;
    ScriptedBus bus(folder.path() / "bus", {ScriptedBus::Answer::hello}, ScriptedBus::Answer::nothing);
    ASSERT_TRUE(bus.listening());
    const Stores stores(folder.path());
    const std::filesystem::path errors = folder.path() / "stderr";

    KorvidProcess korvid(folder.path(), server.display(), errors.string(), "xcb",
                         {"DBUS_SESSION_BUS_ADDRESS=" + bus.address()});
    ASSERT_EQ(korvid.spawnError, 0);
    ASSERT_TRUE(korvid.waitUntilReady());
    // A client now waits on a connection the bus will never answer.
    ASSERT_TRUE(eventually([&] { return bus.connections() >= 2; }, kStartLimit)) << readText(errors);

    ASSERT_EQ(::kill(korvid.pid, SIGTERM), 0);
    const std::optional<int> status = korvid.waitForExit();
    ASSERT_TRUE(status) << "Korvid did not end after SIGTERM; " << readText(errors);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGTERM) << readText(errors);
    if (!JournalLogSink::isReachable()) {  // else the line went to the journal
        // The main thread never left the event loop: the quit took no step.
        const std::vector<std::string> lines = logLines(errors, "The quit did not finish");
        ASSERT_EQ(lines.size(), 1u) << readText(errors);
        EXPECT_NE(lines[0].find("The quit did not finish: it spent "), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(" ms outside Korvid's own saves, "), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(" after SIGTERM, before its first step; ending now"), std::string::npos) << lines[0];
    }
    EXPECT_EQ(stores.trouble(), "");
}

// The scripted owner of the clipboard (korvid-selection-owner) offering
// `text`, once it owns the clipboard of `display`.
std::unique_ptr<TestProcess> owningTheClipboard(const std::string& display, const std::string& text) {
    auto owner = std::make_unique<TestProcess>(
        std::vector<std::string>{std::string(TestPaths::bin()) + "/korvid-selection-owner", "UTF8_STRING", text},
        std::map<std::string, std::optional<std::string>>{{"DISPLAY", display}});
    for (auto line = owner->readLine(kStartLimit); line; line = owner->readLine(kStartLimit))
        if (*line == "ready") return owner;
    ADD_FAILURE() << "the scripted owner did not take the clipboard";
    return owner;
}

// Whether `owner` says `line` within `limit`.
bool says(TestProcess& owner, const std::string& line, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline)
        if (const auto next = owner.readLine(deadline - std::chrono::steady_clock::now()); !next || *next == line)
            return next.has_value();
    return false;
}

// A clipboard history near its limits (199 texts of 950 KB, about 190 MB)
// takes seconds to encode and write. A copy recorded just before SIGTERM,
// whose save was still to come, is on disk after the quit: the quit writes
// it whole, the watchdog does not cut it short, and no temporary file is
// left. The copy is known to be recorded once Korvid reads the next copy:
// it reads one copy at a time and records each before reading the next.
TEST(KorvidProcessTest, AQuitKeepsACopyMadeJustBeforeItWithAHistoryNearItsLimits) {
    // Reading and writing 190 MB of JSON takes a while in the sanitizer build.
    constexpr auto kLargeLimit = 300s;
    XvfbServer server;
    REQUIRE_COMPONENT(server.running(), "no private X server: " + server.failure());
    TempFolder folder;
    const std::filesystem::path support = folder.path() / "XDG_DATA_HOME" / "Korvid";
    TempFolder::write(folder.path() / "XDG_CONFIG_HOME" / "Korvid" / "defaults.json",
                      R"({"format": 1, "values": {"OnboardingCompleted": true}})");
    {
        std::filesystem::create_directories(support);
        std::ofstream history(support / "clipboard.json", std::ios::binary);
        const std::string text(950'000, 'x');
        history << '[';
        for (int i = 0; i < 199; ++i) {
            char id[64];
            std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
            history << (i ? "," : "") << R"({"id":")" << id << R"(","kind":"text","copiedAt":)" << 1767225600 - i
                    << R"(,"text":")" << i << ": " << text << R"(","isPinned":false,"contentHash":"h)" << i << "\"}";
        }
        history << ']';
    }
    const std::filesystem::path errors = folder.path() / "stderr";

    KorvidProcess korvid(folder.path(), server.display(), errors.string(), "xcb");
    ASSERT_EQ(korvid.spawnError, 0);
    ASSERT_TRUE(startedOn(server)) << "Korvid never grabbed its hot key; " << readText(errors);
    // Copies are read once the history is there.
    auto first = owningTheClipboard(server.display(), "the copy just before the quit");
    ASSERT_TRUE(says(*first, "request UTF8_STRING", kLargeLimit)) << "the copy was never read; " << readText(errors);
    auto second = owningTheClipboard(server.display(), "the copy after it");
    ASSERT_TRUE(says(*second, "request UTF8_STRING", kLargeLimit)) << "the next copy was never read";

    ASSERT_EQ(::kill(korvid.pid, SIGTERM), 0);
    std::optional<int> status;
    for (const auto deadline = std::chrono::steady_clock::now() + kLargeLimit;
         !status && std::chrono::steady_clock::now() < deadline;)
        status = korvid.waitForExit();
    ASSERT_TRUE(status) << "Korvid did not quit; " << readText(errors);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << readText(errors);
    EXPECT_EQ(logLines(errors, "The quit did not finish"), std::vector<std::string>{});

    std::ifstream saved(support / "clipboard.json", std::ios::binary);
    nlohmann::json history = nlohmann::json::parse(saved, nullptr, false);
    ASSERT_TRUE(history.is_array() && history.size() >= 2) << "clipboard.json is not whole";
    std::vector<std::string> newest;
    for (std::size_t i = 0; i < 2; ++i) newest.push_back(history[i].value("text", std::string()));
    EXPECT_TRUE(std::find(newest.begin(), newest.end(), "the copy just before the quit") != newest.end())
        << "the newest entries: " << newest[0].substr(0, 40) << ", " << newest[1].substr(0, 40);
    EXPECT_EQ(history.size(), 200u);
    for (const auto& entry : std::filesystem::directory_iterator(support))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// A calendar server that does not answer holds the calendar client in a call
// when the quit comes; with the session bus stopped too, nothing on the bus
// answers any more. SIGTERM ends Korvid through its own quit all the same,
// on its own (the watchdog does not end it), with its stores whole: a call to
// another program under way at the quit is cancelled or left behind, never
// waited for.
TEST(KorvidProcessTest, AQuitWaitsForNeitherACalendarServerNorASessionBusThatDoNotAnswer) {
    for (const bool busStopped : {false, true}) {
        SCOPED_TRACE(busStopped ? "the session bus stopped too" : "the session bus answers");
        XvfbServer server;
        REQUIRE_COMPONENT(server.running(), "no private X server: " + server.failure());
        TempFolder folder;
        PrivateBus bus(folder.path());
        REQUIRE_COMPONENT(bus.daemon.started() && !bus.address.empty(), "no dbus-daemon");
        auto calendarServer = silentCalendarServer(bus.address);
        REQUIRE_COMPONENT(calendarServer->readLine(kStartLimit) == "ready", "no python3 with dbus and gi");
        const Stores stores(folder.path());
        const std::filesystem::path errors = folder.path() / "stderr";

        KorvidProcess korvid(folder.path(), server.display(), errors.string(), "xcb",
                             {"DBUS_SESSION_BUS_ADDRESS=" + bus.address});
        ASSERT_EQ(korvid.spawnError, 0);
        ASSERT_TRUE(eventually([&] { return islandOnScreen(server); }, kStartLimit))
            << "the island never came on screen; " << readText(errors);
        // The calendar client now waits for an answer that never comes.
        const std::optional<std::string> call = calendarServer->readLine(kStartLimit);
        ASSERT_TRUE(call && call->starts_with("called ")) << "the calendar client never called; " << readText(errors);
        if (busStopped) {
            ASSERT_EQ(::kill(bus.daemon.pid(), SIGSTOP), 0);
        }

        ASSERT_EQ(::kill(korvid.pid, SIGTERM), 0);
        const std::optional<int> status = korvid.waitForExit();
        if (busStopped) ::kill(bus.daemon.pid(), SIGCONT);
        ASSERT_TRUE(status) << "Korvid did not quit after SIGTERM; " << readText(errors);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << readText(errors);
        EXPECT_EQ(logLines(errors, "The quit did not finish"), std::vector<std::string>{}) << readText(errors);
        EXPECT_EQ(stores.trouble(), "");
        EXPECT_FALSE(reportsHeapTrouble(readText(errors))) << readText(errors);
    }
}

// Every file and folder under `folder`: its kind, size and change time, by path.
std::map<std::string, std::string> listing(const std::filesystem::path& folder) {
    std::map<std::string, std::string> entries;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const bool isFile = it->is_regular_file(error);
        entries[std::filesystem::relative(it->path(), folder).string()] =
            std::string(isFile ? "file of " + std::to_string(it->file_size(error)) + " bytes" : "folder") +
            " changed at " + std::to_string(it->last_write_time(error).time_since_epoch().count());
    }
    return entries;
}

// The image files in the clipboard's folder `folder` ("<key>.png").
std::set<std::string> imagesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (const std::string name = it->path().filename().string(); name.ends_with(".png")) names.insert(name);
    return names;
}

// The image files the clipboard history in `file` names.
std::set<std::string> imagesNamedIn(const std::filesystem::path& file) {
    std::set<std::string> names;
    const auto history = nlohmann::json::parse(readText(file), nullptr, false);
    if (!history.is_array()) return names;
    for (const auto& entry : history)
        if (entry.is_object() && entry.contains("imageFile") && entry["imageFile"].is_string())
            names.insert(entry["imageFile"].get<std::string>());
    return names;
}

// Korvid started again while it runs on the same support folder (the
// applications menu, an autostart entry beside a manual start): the second
// start ends with status 0 and a line naming the running Korvid's pid,
// having touched no file of the support and configuration folders, not even
// the image the first has just recorded and not yet saved, and the first
// brings its settings window forward and keeps the image with its entry.
// The first is held (SIGSTOP) while the second runs, so that nothing it
// writes itself mixes into the folders' listings. Once the first is killed
// with SIGKILL, the next start comes up.
// `pid` and every process below it, parents first (from /proc's lists of children).
std::vector<pid_t> withDescendants(pid_t pid) {
    std::vector<pid_t> found{pid};
    for (std::size_t next = 0; next < found.size(); ++next) {
        std::error_code error;
        for (const auto& task :
             std::filesystem::directory_iterator("/proc/" + std::to_string(found[next]) + "/task", error)) {
            std::ifstream children(task.path() / "children");
            pid_t child = 0;
            while (children >> child) found.push_back(child);
        }
    }
    return found;
}

TEST(KorvidProcessTest, ASecondStartOnTheSameSupportFolderHandsOverToTheKorvidThatRuns) {
    // Recording a copy and building the settings window take a while in the sanitizer build.
    constexpr auto kShowLimit = 120s;
    XvfbServer server;
    REQUIRE_COMPONENT(server.running(), "no private X server: " + server.failure());
    TempFolder folder;
    const std::filesystem::path support = folder.path() / "XDG_DATA_HOME" / "Korvid";
    const std::filesystem::path config = folder.path() / "XDG_CONFIG_HOME" / "Korvid";
    const std::filesystem::path images = support / "Clipboard";
    TempFolder::write(config / "defaults.json", R"({"format": 1, "values": {"OnboardingCompleted": true}})");
    const std::filesystem::path firstErrors = folder.path() / "first-stderr";
    const std::filesystem::path secondErrors = folder.path() / "second-stderr";
    const auto folders = [&] {
        auto entries = listing(support);
        for (const auto& [name, entry] : listing(config)) entries["config/" + name] = entry;
        return entries;
    };

    KorvidProcess first(folder.path(), server.display(), firstErrors.string(), "xcb");
    ASSERT_EQ(first.spawnError, 0);
    ASSERT_TRUE(startedOn(server)) << "Korvid never grabbed its hot key; " << readText(firstErrors);
    EXPECT_FALSE(windowOnScreen(server, "Korvid Settings"));
    auto owner = std::make_unique<TestProcess>(
        std::vector<std::string>{std::string(TestPaths::bin()) + "/korvid-selection-owner", "image/png", "=2000"},
        std::map<std::string, std::optional<std::string>>{{"DISPLAY", server.display()}});
    ASSERT_TRUE(says(*owner, "ready", kStartLimit)) << "the scripted owner did not take the clipboard";
    ASSERT_TRUE(eventually([&] { return imagesIn(images).size() == 1; }, kShowLimit))
        << "the image was never recorded; " << readText(firstErrors);
    // The first and its children (countwell's watch writes usage.db) are held, so that nothing but the second
    // start could change a file meanwhile.
    const std::vector<pid_t> held = withDescendants(first.pid);
    for (const pid_t pid : held) ASSERT_EQ(::kill(pid, SIGSTOP), 0);

    const auto before = folders();
    {
        KorvidProcess second(folder.path(), server.display(), secondErrors.string(), "xcb");
        ASSERT_EQ(second.spawnError, 0);
        const std::optional<int> status = second.waitForExit();
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << (status ? "it ended with wait status " + std::to_string(*status) : "it did not end") << "; "
            << readText(secondErrors);
    }  // killed, should it still run
    EXPECT_EQ(folders(), before);
    for (const pid_t pid : held) ::kill(pid, SIGCONT);
    if (!JournalLogSink::isReachable()) {  // else the line went to the journal
        const std::vector<std::string> lines = logLines(secondErrors, "already runs");
        ASSERT_EQ(lines.size(), 1u) << readText(secondErrors);
        EXPECT_NE(lines[0].find("Korvid already runs on " + support.string() + " (pid " + std::to_string(first.pid) +
                                "): asked it to bring its settings window forward"),
                  std::string::npos)
            << lines[0];
    }
    EXPECT_TRUE(eventually([&] { return windowOnScreen(server, "Korvid Settings"); }, kShowLimit))
        << "the running Korvid did not show its settings window; " << readText(firstErrors);
    EXPECT_TRUE(eventually(
        [&] { return imagesIn(images).size() == 1 && imagesNamedIn(support / "clipboard.json") == imagesIn(images); },
        kShowLimit))
        << "the image was not kept with its entry";

    ASSERT_EQ(::kill(first.pid, SIGKILL), 0);
    ASSERT_TRUE(first.waitForExit());
    // The X server lets the killed Korvid's hot key go.
    ASSERT_TRUE(eventually([&] {
        Display* observer = XOpenDisplay(server.display().c_str());
        const bool grabbed = observer && XKeyGrabs::isGrabbedByAnotherClient(observer, XK_v);
        if (observer) XCloseDisplay(observer);
        return observer && !grabbed;
    }));
    const std::filesystem::path thirdErrors = folder.path() / "third-stderr";
    KorvidProcess third(folder.path(), server.display(), thirdErrors.string(), "xcb");
    ASSERT_EQ(third.spawnError, 0);
    ASSERT_TRUE(startedOn(server)) << "a start after the kill never came up; " << readText(thirdErrors);
    EXPECT_EQ(logLines(thirdErrors, "already runs"), std::vector<std::string>{});
    ASSERT_EQ(::kill(third.pid, SIGTERM), 0);
    const std::optional<int> status = third.waitForExit();
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << readText(thirdErrors);
}

// The process holding the lock file in `support` on byte `byte` (0: the
// folder's Korvid, 1: its mark that it is quitting, which its lock on byte 0
// extended), as a start sees it; none when nothing holds it.
std::optional<pid_t> lockHolder(const std::filesystem::path& support, off_t byte) {
    return byte == 0 ? InstanceLockFile::holder(support) : InstanceLockFile::quittingMark(support);
}

// Whether `signo` is still to be delivered to process `pid` (from /proc).
bool signalPending(pid_t pid, int signo) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if ((line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) &&
            catches(std::stoull(line.substr(7), nullptr, 16), signo))
            return true;
    return false;
}

// A start made the moment Korvid takes SIGTERM while its main thread is held
// (inside a library as its event loop begins, as above, until the watchdog
// ends it) finds that Korvid quitting: the mark is taken in the signal's
// handler, not once the quit runs. So the start waits for that Korvid's end
// and then comes up itself, instead of handing over to a Korvid about to
// end: one Korvid runs, not none. (The new start's probe finds the bus
// silent and hides it, so nothing holds it.)
TEST(KorvidProcessTest, AStartMadeAsKorvidBeginsItsQuitComesUpOnceThatQuitHasEnded) {
    XvfbServer server;
    REQUIRE_COMPONENT(server.running(), "no private X server: " + server.failure());
    TempFolder folder;
    ScriptedBus bus(folder.path() / "bus", {ScriptedBus::Answer::hello}, ScriptedBus::Answer::nothing);
    ASSERT_TRUE(bus.listening());
    const std::vector<std::string> environment{"DBUS_SESSION_BUS_ADDRESS=" + bus.address()};
    const std::filesystem::path support = folder.path() / "XDG_DATA_HOME" / "Korvid";
    const std::filesystem::path firstErrors = folder.path() / "first-stderr";
    const std::filesystem::path secondErrors = folder.path() / "second-stderr";

    KorvidProcess first(folder.path(), server.display(), firstErrors.string(), "xcb", environment);
    ASSERT_EQ(first.spawnError, 0);
    ASSERT_TRUE(first.waitUntilReady());
    // A client now waits on a connection the bus will never answer.
    ASSERT_TRUE(eventually([&] { return bus.connections() >= 2; }, kStartLimit)) << readText(firstErrors);
    const pid_t firstPid = first.pid;
    ASSERT_EQ(lockHolder(support, 0), firstPid);
    ASSERT_EQ(lockHolder(support, 1), std::nullopt) << "marked quitting before any signal";
    // Its start never gets as far as its hot key, so that the key tells when the new start is over.
    const auto hotKeyHeld = [&server] {
        Display* observer = XOpenDisplay(server.display().c_str());
        const bool grabbed = observer && XKeyGrabs::isGrabbedByAnotherClient(observer, XK_v);
        if (observer) XCloseDisplay(observer);
        return grabbed;
    };
    ASSERT_FALSE(hotKeyHeld());
    ASSERT_EQ(::kill(firstPid, SIGTERM), 0);
    // Once its handler has taken the signal; the new start follows at once.
    ASSERT_TRUE(eventually([&] { return !signalPending(firstPid, SIGTERM); }, kStartLimit, 1ms));
    KorvidProcess second(folder.path(), server.display(), secondErrors.string(), "xcb", environment);
    ASSERT_EQ(second.spawnError, 0);

    ASSERT_TRUE(first.waitForExit()) << "the first Korvid did not end; " << readText(firstErrors);
    ASSERT_TRUE(eventually([&] { return lockHolder(support, 0) == second.pid; }, kStartLimit))
        << "the new start did not come up; " << readText(secondErrors);
    if (!JournalLogSink::isReachable()) {  // else the lines went to the journal
        const std::vector<std::string> lines = logLines(secondErrors, "is quitting");
        ASSERT_EQ(lines.size(), 1u) << readText(secondErrors);
        EXPECT_NE(lines[0].find("Korvid on " + support.string() + " (pid " + std::to_string(firstPid) +
                                ") is quitting: this start waits for it"),
                  std::string::npos)
            << lines[0];
        EXPECT_EQ(logLines(secondErrors, "already runs"), std::vector<std::string>{});
    }

    // Once its start is over (a signal during a start held on a loaded machine is cut short by the watchdog).
    ASSERT_TRUE(startedOn(server)) << "the new Korvid never grabbed its hot key; " << readText(secondErrors);
    ASSERT_EQ(::kill(second.pid, SIGTERM), 0);
    const std::optional<int> status = second.waitForExit();
    ASSERT_TRUE(status) << "the new Korvid did not quit; " << readText(secondErrors);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << readText(secondErrors);
}

// A support folder that cannot be made (a file where its parent should be)
// holds no lock: Korvid says so and starts all the same, as without one.
TEST(KorvidProcessTest, StartsWhenItsSupportFolderCannotBeMade) {
    XvfbServer server;
    REQUIRE_COMPONENT(server.running(), "no private X server: " + server.failure());
    TempFolder folder;
    TempFolder::write(folder.path() / "XDG_DATA_HOME", "a file where the data folder should be");
    const std::filesystem::path errors = folder.path() / "stderr";

    KorvidProcess korvid(folder.path(), server.display(), errors.string(), "xcb");
    ASSERT_EQ(korvid.spawnError, 0);
    ASSERT_TRUE(startedOn(server)) << "Korvid never grabbed its hot key; " << readText(errors);
    if (!JournalLogSink::isReachable()) {  // else the line went to the journal
        const std::vector<std::string> lines = logLines(errors, "Cannot lock");
        ASSERT_EQ(lines.size(), 1u) << readText(errors);
        EXPECT_NE(lines[0].find("error app: Cannot lock " + (folder.path() / "XDG_DATA_HOME" / "Korvid").string()),
                  std::string::npos)
            << lines[0];
    }
    ASSERT_EQ(::kill(korvid.pid, SIGTERM), 0);
    const std::optional<int> status = korvid.waitForExit();
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << readText(errors);
}

}  // namespace

namespace {

// A small tmpfs mounted over `folder` while it lives, which fill() fills to
// the last byte and room() empties again: a disk that is full, then is not.
class SmallDisk {
public:
    explicit SmallDisk(const std::filesystem::path& folder) : folder_(folder) {
        std::filesystem::create_directories(folder_);
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0700") == 0)
            mounted_ = true;
        else
            failure_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& failure() const { return failure_; }

    // Takes every byte left; true once a write met a full disk.
    bool fill() {
        const int fd = ::open((folder_ / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const std::string block(4096, 'f');
        bool full = false;
        while (!full) {
            const ssize_t written = ::write(fd, block.data(), block.size());
            full = written < static_cast<ssize_t>(block.size()) && (written >= 0 || errno == ENOSPC);
            if (written < 0 && errno != ENOSPC && errno != EINTR) break;
        }
        ::close(fd);
        return full;
    }
    void room() { std::filesystem::remove(folder_ / "filler"); }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string failure_;
};

}  // namespace

// The support folder on a disk that fills up: a text copied then is not on
// disk (the write failed, and the log says so once), reaches clipboard.json
// by itself once there is room again, with no other copy, and the log says
// so once. A copy made on the full disk just before SIGTERM is written at
// the quit, once there is room.
TEST(KorvidProcessTest, ACopyMadeOnAFullDiskReachesTheDiskOnceThereIsRoomAndAtTheQuit) {
    XvfbServer server;
    REQUIRE_COMPONENT(server.running(), "no private X server: " + server.failure());
    TempFolder folder;
    const std::filesystem::path support = folder.path() / "XDG_DATA_HOME" / "Korvid";
    SmallDisk disk(support);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << disk.failure();
    // The test follows the saves by Korvid's log.
    if (JournalLogSink::isReachable()) GTEST_SKIP() << "Korvid's log goes to the journal here";
    TempFolder::write(folder.path() / "XDG_CONFIG_HOME" / "Korvid" / "defaults.json",
                      R"({"format": 1, "values": {"OnboardingCompleted": true}})");
    const std::filesystem::path errors = folder.path() / "stderr";
    const std::filesystem::path history = support / "clipboard.json";
    const auto holds = [&](const std::string& text) { return readText(history).find(text) != std::string::npos; };

    KorvidProcess korvid(folder.path(), server.display(), errors.string(), "xcb");
    ASSERT_EQ(korvid.spawnError, 0);
    ASSERT_TRUE(startedOn(server)) << "Korvid never grabbed its hot key; " << readText(errors);

    for (const bool atTheQuit : {false, true}) {
        SCOPED_TRACE(atTheQuit ? "at the quit" : "by itself");
        const std::string text = atTheQuit ? "copied just before the quit" : "copied on a full disk";
        const std::size_t failedBefore = logLines(errors, "Write clipboard.json failed: ").size();
        ASSERT_TRUE(disk.fill());
        auto owner = owningTheClipboard(server.display(), text);
        ASSERT_TRUE(says(*owner, "request UTF8_STRING", kStartLimit)) << "the copy was never read";
        ASSERT_TRUE(eventually([&] { return logLines(errors, "Write clipboard.json failed: ").size() > failedBefore; },
                               kStartLimit))
            << readText(errors);
        EXPECT_FALSE(holds(text));
        disk.room();
        if (!atTheQuit) {
            ASSERT_TRUE(eventually([&] { return holds(text); }, kStartLimit)) << readText(errors);
            EXPECT_EQ(logLines(errors, "Write clipboard.json failed: ").size(), 1u) << readText(errors);
            EXPECT_EQ(logLines(errors, "Wrote clipboard.json again after ").size(), 1u) << readText(errors);
            continue;
        }
        ASSERT_EQ(::kill(korvid.pid, SIGTERM), 0);
        const std::optional<int> status = korvid.waitForExit();
        ASSERT_TRUE(status) << "Korvid did not quit; " << readText(errors);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << readText(errors);
        EXPECT_TRUE(holds(text)) << readText(errors);
        EXPECT_TRUE(holds("copied on a full disk"));
    }
}

// An image copied onto the full support folder is recorded all the same:
// its file and the history that names it reach the disk by themselves once
// there is room, the file first, and the log names the image's file once
// each way. One copied just before SIGTERM is written at the quit once there
// is room.
TEST(KorvidProcessTest, AnImageCopiedOnAFullDiskReachesTheDiskOnceThereIsRoomAndAtTheQuit) {
    XvfbServer server;
    REQUIRE_COMPONENT(server.running(), "no private X server: " + server.failure());
    TempFolder folder;
    const std::filesystem::path support = folder.path() / "XDG_DATA_HOME" / "Korvid";
    SmallDisk disk(support);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << disk.failure();
    // The test follows the writes by Korvid's log.
    if (JournalLogSink::isReachable()) GTEST_SKIP() << "Korvid's log goes to the journal here";
    TempFolder::write(folder.path() / "XDG_CONFIG_HOME" / "Korvid" / "defaults.json",
                      R"({"format": 1, "values": {"OnboardingCompleted": true}})");
    const std::filesystem::path errors = folder.path() / "stderr";
    const std::filesystem::path history = support / "clipboard.json";

    KorvidProcess korvid(folder.path(), server.display(), errors.string(), "xcb");
    ASSERT_EQ(korvid.spawnError, 0);
    ASSERT_TRUE(startedOn(server)) << "Korvid never grabbed its hot key; " << readText(errors);

    for (const bool atTheQuit : {false, true}) {
        SCOPED_TRACE(atTheQuit ? "at the quit" : "by itself");
        std::string png("\x89PNG\r\n\x1a\n", 8);
        for (std::size_t i = png.size(); i < 100'000; ++i) png.push_back(static_cast<char>(i * 7 % 251 + atTheQuit));
        const std::string name = ClipboardService::imageKey(png) + ".png";
        const std::filesystem::path image = support / "Clipboard" / name;
        const std::filesystem::path offered = folder.path() / ("offered-" + name);
        TempFolder::write(offered, png);
        ASSERT_TRUE(disk.fill());
        auto owner = std::make_unique<TestProcess>(
            std::vector<std::string>{std::string(TestPaths::bin()) + "/korvid-selection-owner", "image/png",
                                     "@" + offered.string()},
            std::map<std::string, std::optional<std::string>>{{"DISPLAY", server.display()}});
        ASSERT_TRUE(says(*owner, "ready", kStartLimit)) << "the scripted owner did not take the clipboard";
        ASSERT_TRUE(says(*owner, "request image/png", kStartLimit)) << "the copy was never read";
        ASSERT_TRUE(eventually([&] { return !logLines(errors, "Write " + name + " failed: ").empty(); }, kStartLimit))
            << readText(errors);
        EXPECT_FALSE(std::filesystem::exists(image));
        disk.room();
        if (!atTheQuit) {
            // Whether the history ever named the image before its file was there.
            bool namedFirst = false;
            ASSERT_TRUE(eventually(
                [&] {
                    const bool named = readText(history).find(name) != std::string::npos;
                    const bool there = std::filesystem::exists(image);
                    namedFirst = namedFirst || (named && !there);
                    return named && there;
                },
                kStartLimit))
                << readText(errors);
            EXPECT_FALSE(namedFirst) << "the history named the image before its file was on disk";
            EXPECT_TRUE(readText(image) == png) << "the file holds other bytes";
            EXPECT_EQ(logLines(errors, "Write " + name + " failed: ").size(), 1u) << readText(errors);
            EXPECT_EQ(logLines(errors, "Wrote " + name + " again after ").size(), 1u) << readText(errors);
            EXPECT_EQ(logLines(errors, ".tmp-").size(), 0u) << readText(errors);
            continue;
        }
        ASSERT_EQ(::kill(korvid.pid, SIGTERM), 0);
        const std::optional<int> status = korvid.waitForExit();
        ASSERT_TRUE(status) << "Korvid did not quit; " << readText(errors);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << readText(errors);
        EXPECT_TRUE(readText(image) == png) << readText(errors);
        EXPECT_NE(readText(history).find(name), std::string::npos) << readText(errors);
    }
}
