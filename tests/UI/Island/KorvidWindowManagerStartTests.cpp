// The real Korvid on a private X server whose window manager starts at the
// same moment as Korvid, as a session script (~/.xinitrc, ~/.xsession) starts
// both: its island is on screen every time and takes the pointer, and a
// window manager that loses the map of one of Korvid's windows has it
// mapped again.

#include "Platform/Linux/ChildProcess.h"
#include "Platform/Linux/JsonUserDefaults.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/ScriptedWindowManager.h"
#include "tests/Support/XKeyGrabs.h"
#include "tests/Support/TempFolder.h"
#include "tests/Support/XvfbServer.h"
#include "tests/TestComponents.h"
#include "tests/TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) clash with other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kIsland = "Korvid Island";
constexpr const char* kWelcome = "Welcome to Korvid";

// A window may go between listing it and asking about it.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

class KorvidBesideAWindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_COMPONENT(server.running(), "no private X server: " + server.failure());
        client = XOpenDisplay(server.display().c_str());
        ASSERT_NE(client, nullptr);
        XSetErrorHandler(ignoreXErrors);
        probe = home / "probe.jsonl";
    }

    void TearDown() override {
        // A quit of its own, so that Korvid stops its helpers before the home goes.
        if (korvid && korvid->signal(SIGTERM)) korvid->reapWithin(20);
        korvid.reset();
        openbox.reset();
        manager.reset();
        if (client) XCloseDisplay(client);
    }

    // A user who has been through the first-run window already.
    void returningUser() {
        JsonUserDefaults(home / "config" / "Korvid" / "defaults.json").set("OnboardingCompleted", true);
    }

    void launchKorvid() {
        ChildProcessOptions options;
        // Standard error, where Korvid's log goes without a journal, into a file of the test's.
        options.executable = "/bin/sh";
        options.arguments = {"-c", "exec \"$0\" 2>\"$1\"", (fs::path(TestPaths::bin()) / "Korvid").string(),
                             (home / "korvid.log").string()};
        options.environment = {{"DISPLAY", server.display()},
                               {"QT_QPA_PLATFORM", "xcb"},
                               {"HOME", home.path().string()},
                               {"XDG_CONFIG_HOME", (home / "config").string()},
                               {"XDG_DATA_HOME", (home / "data").string()},
                               {"XDG_CACHE_HOME", (home / "cache").string()},
                               {"KORVID_SUPPORT_DIR", (home / "support").string()},
                               {"KORVID_PROBE_FILE", probe.string()}};
        std::error_code error;
        korvid = ChildProcess::spawn(options, error);
        ASSERT_TRUE(korvid) << error.message();
    }

    void launchOpenbox() {
        const auto program = TestComponents::findProgram("openbox");
        ASSERT_TRUE(program) << "needs openbox (scripts/setup installs it)";
        ChildProcessOptions options;
        options.executable = *program;
        options.arguments = {"--sm-disable"};
        options.environment = {{"DISPLAY", server.display()},
                               {"HOME", home.path().string()},
                               {"XDG_CONFIG_HOME", (home / "config").string()},
                               {"XDG_CACHE_HOME", (home / "cache").string()}};
        std::error_code error;
        openbox = ChildProcess::spawn(options, error);
        ASSERT_TRUE(openbox) << error.message();
    }

    // The window of that name, wherever a window manager put it; 0 when there is none.
    unsigned long windowNamed(const std::string& name, unsigned long under = 0) {
        if (!under) under = DefaultRootWindow(client);
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(client, under, &root, &parent, &children, &count)) return 0;
        unsigned long found = 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            char* title = nullptr;
            if (XFetchName(client, children[i], &title) && title && name == title) found = children[i];
            if (title) XFree(title);
            if (!found) found = windowNamed(name, children[i]);
        }
        if (children) XFree(children);
        return found;
    }

    bool isViewable(const std::string& name) {
        const unsigned long window = windowNamed(name);
        XWindowAttributes attributes{};
        return window && XGetWindowAttributes(client, window, &attributes) && attributes.map_state == IsViewable;
    }

    std::string log() const { return TempFolder::read(home / "korvid.log"); }

    // How often the log says that the window had to be mapped again.
    int mappedAgain(const std::string& title) const {
        const std::string line = "Window \"" + title + "\" was not mapped by the window manager; mapped it again";
        const std::string text = log();
        int count = 0;
        for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size())) ++count;
        return count;
    }

    // Whether the probe recorded the island opening since the start.
    bool openedOnHover() const {
        std::ifstream in(probe);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line.back() != '}') continue;
            const json record = json::parse(line, nullptr, false);
            if (record.is_object() && record.value("kind", "") == "event" &&
                record.value("event", "") == "hoverOpenElapsed")
                return true;
        }
        return false;
    }

    // Waits until Korvid made its island's window (named as it is made).
    bool islandMade() {
        return eventually([&] { return windowNamed(kIsland) != 0; }, 60s, 1ms);
    }

    // Stops the program at a moment it does not hold the whole X server
    // (Korvid's clipboard reader does for a moment while it asks the
    // clipboard's owner, a window manager while it takes windows over): the
    // server still answers the test's own client.
    bool hold(ChildProcess& program) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (!program.signal(SIGSTOP)) return false;
            auto answered = std::async(std::launch::async, [this] { XSync(client, False); });
            if (answered.wait_for(5s) == std::future_status::ready) return true;
            program.signal(SIGCONT);
            answered.wait();
        }
        return false;
    }

    // The pointer moved as a hand moves it (XTest, which XInput2's raw
    // motion sees) onto the island at the top centre and rested there.
    void hoverTheIsland() {
        for (int y = 200; y >= 10; y -= 10) {
            XTestFakeMotionEvent(client, -1, 960, y, CurrentTime);
            XSync(client, False);
            std::this_thread::sleep_for(8ms);
        }
    }

    XvfbServer server{"1920x1080x24"};
    TempFolder home{"korvid-wm-start"};
    Display* client = nullptr;
    fs::path probe;
    std::unique_ptr<ChildProcess> korvid;
    std::unique_ptr<ChildProcess> openbox;
    std::unique_ptr<ScriptedWindowManager> manager;
};

// Openbox started this long after Korvid created its island's window: at
// several moments around the one at which Korvid maps it, when openbox is
// still starting and may leave the map unanswered.
class KorvidStartedWithOpenbox : public KorvidBesideAWindowManager,
                                 public ::testing::WithParamInterface<std::chrono::milliseconds> {};

TEST_P(KorvidStartedWithOpenbox, ShowsTheIslandThatThenOpensOnHover) {
    returningUser();
    launchKorvid();
    ASSERT_TRUE(islandMade()) << "Korvid never made its island's window";
    std::this_thread::sleep_for(GetParam());
    launchOpenbox();

    ASSERT_TRUE(eventually([&] { return isViewable(kIsland); }, 30s))
        << "the island's window is not on screen; Korvid's log:\n"
        << log();
    hoverTheIsland();
    EXPECT_TRUE(eventually([&] { return openedOnHover(); }, 30s)) << "the island did not open on hover";
}

INSTANTIATE_TEST_SUITE_P(AtMomentsAroundTheIslandsMap, KorvidStartedWithOpenbox,
                         ::testing::Values(0ms, 50ms, 100ms, 200ms),
                         [](const ::testing::TestParamInfo<std::chrono::milliseconds>& param) {
                             return std::to_string(param.param.count()) + "ms";
                         });

// The moment that loses the island most often, held still: Korvid maps its
// island just after openbox took the redirection of the root window and while
// it is still starting.
TEST_F(KorvidBesideAWindowManager, ShowsTheIslandMappedWhileOpenboxStarts) {
    returningUser();
    launchKorvid();
    ASSERT_TRUE(islandMade()) << "Korvid never made its island's window";
    ASSERT_TRUE(hold(*korvid)) << "Korvid kept the X server to itself";
    // Openbox is held the moment it names itself on the root window.
    const Atom check = XInternAtom(client, "_NET_SUPPORTING_WM_CHECK", False);
    XSelectInput(client, DefaultRootWindow(client), PropertyChangeMask);
    XSync(client, False);
    launchOpenbox();
    const bool named = eventually(
        [&] {
            while (XPending(client)) {
                XEvent event;
                XNextEvent(client, &event);
                if (event.type == PropertyNotify && event.xproperty.atom == check) return true;
            }
            return false;
        },
        60s, 1ms);
    ASSERT_TRUE(hold(*openbox)) << "openbox kept the X server to itself";
    ASSERT_TRUE(korvid->signal(SIGCONT));
    ASSERT_TRUE(named) << "openbox never named itself on the root window";
    // Korvid has long asked for the island to be mapped once its start is
    // over: it then holds its hot key (Alt+Super+V).
    ASSERT_TRUE(eventually([&] { return XKeyGrabs::isGrabbedByAnotherClient(client, XK_v); }, 60s))
        << "Korvid's start did not end; its log:\n"
        << log();
    ASSERT_TRUE(openbox->signal(SIGCONT));

    ASSERT_TRUE(eventually([&] { return isViewable(kIsland); }, 30s))
        << "the island's window is not on screen; Korvid's log:\n"
        << log();
    hoverTheIsland();
    EXPECT_TRUE(eventually([&] { return openedOnHover(); }, 30s)) << "the island did not open on hover";
}

TEST_F(KorvidBesideAWindowManager, WindowsWhoseFirstMapTheWindowManagerDropsAreShownAgain) {
    // A new user: the first-run window shows beside the island.
    manager = std::make_unique<ScriptedWindowManager>(server.display(), ScriptedWindowManager::Maps::firstDropped);
    ASSERT_TRUE(manager->ready()) << manager->failure();
    launchKorvid();
    for (const char* title : {kIsland, kWelcome}) {
        SCOPED_TRACE(title);
        ASSERT_TRUE(eventually([&] { return isViewable(title); }, 30s))
            << "the window is not on screen; Korvid's log:\n"
            << log();
        EXPECT_EQ(manager->mapRequests(windowNamed(title)), 2);
        EXPECT_TRUE(eventually([&] { return mappedAgain(title) == 1; }, 10s)) << log();
    }
    hoverTheIsland();
    EXPECT_TRUE(eventually([&] { return openedOnHover(); }, 30s)) << "the island did not open on hover";
}

}  // namespace
