// The real Korvid program on a private desktop (Xvfb 1920x1080 with openbox),
// driven like a user (the pointer through XTest, keys through xdotool) and
// watched through its probe file, the window manager's properties and the
// pixels on screen.

#include "Features/Settings/SettingsWindow.h"
#include "Features/Settings/SettingsWindowPresenter.h"
#include "Platform/Linux/ChildProcess.h"
#include "Platform/Linux/InodeBookmarks.h"
#include "Platform/Linux/Engines/TesseractTextRecognizer.h"
#include "Platform/Linux/JsonUserDefaults.h"
#include "Platform/RasterImage.h"
#include "Services/Settings/SettingsWindowController.h"
#include "Services/Watch/WatchImageSupport.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/OpenboxDesktop.h"
#include "tests/Support/XKeyGrabs.h"
#include "tests/Support/XEmbedTray.h"
#include "tests/Support/XScreenCapture.h"
#include "tests/Support/Xdotool.h"
#include "tests/TestComponents.h"
#include "tests/TestPaths.h"
#include "tests/UI/Settings/SettingsTestBench.h"

#include <QComboBox>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) clash with other headers.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

constexpr int kScreenHeight = 1080;
constexpr std::uint32_t kWhite = 0xFFFFFF;

double wallClock() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::vector<double> rect(const json& record) { return record["silhouette"].get<std::vector<double>>(); }

bool isBlack(std::uint32_t pixel) { return pixel == 0; }
// The accent colour (orange) and its antialiased edges: far more red than blue.
bool isAccent(std::uint32_t pixel) { return int((pixel >> 16) & 0xFF) - int(pixel & 0xFF) > 80; }

// A window may go between listing it and asking about it.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }
bool isLight(std::uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) > 160 && ((pixel >> 8) & 0xFF) > 160 && (pixel & 0xFF) > 160;
}

class KorvidOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_COMPONENT(desktop.ready(), desktop.failure());
        REQUIRE_COMPONENT(TestComponents::findProgram("xdotool"), "needs xdotool (scripts/setup installs it)");
        probe = desktop.home() / "probe.jsonl";
        // A returning user: no first-run window over the desktop.
        JsonUserDefaults(desktop.home() / "config" / "Korvid" / "defaults.json").set("OnboardingCompleted", true);
    }

    void TearDown() override {
        // A quit of its own, so that Korvid stops its helpers (countwell writes
        // into the private home) before the desktop removes that home.
        if (korvid && korvid->signal(SIGTERM)) korvid->reapWithin(20);
    }

    // Starts Korvid at the desktop's text scale `dpi` (96 is 100 %: a pixel
    // is a point) and waits until it placed the island.
    void launch(int dpi = 96) {
        if (dpi != 96 || scale != 1) desktop.setTextScale(dpi);
        scale = dpi / 96.0;
        std::error_code error;
        korvid = ChildProcess::spawn(korvidOptions(probe), error);
        ASSERT_TRUE(korvid) << error.message();
        const auto placed = next([](const json& r) { return r["kind"] == "relocate"; });
        ASSERT_TRUE(placed) << "Korvid never placed the island";
        pill = box(*placed);
        window = box(*placed, "window");
        // The island is placed before its pointer monitors are in force, and
        // pointer motion before them is never seen: the start is over once
        // Korvid holds its default hot key (⌥⌘V), which it takes after them.
        ASSERT_TRUE(eventually([&] { return XKeyGrabs::isGrabbedByAnotherClient(desktop.client(), XK_v); }, 30s))
            << "Korvid never took its hot key";
    }

    // A start of Korvid on the private desktop, home and support folder,
    // writing its probe into `probeFile`.
    ChildProcessOptions korvidOptions(const fs::path& probeFile) const {
        ChildProcessOptions options;
        options.executable = fs::path(TestPaths::bin()) / "Korvid";
        options.environment = {{"DISPLAY", desktop.display()},
                               {"QT_QPA_PLATFORM", "xcb"},
                               {"HOME", desktop.home().string()},
                               {"XDG_CONFIG_HOME", (desktop.home() / "config").string()},
                               {"XDG_DATA_HOME", (desktop.home() / "data").string()},
                               {"XDG_CACHE_HOME", (desktop.home() / "cache").string()},
                               {"KORVID_SUPPORT_DIR", support().string()},
                               {"KORVID_PROBE_FILE", probeFile.string()}};
        return options;
    }

    // Ends the Korvid that runs, if one does, and starts it anew at `dpi`.
    void relaunch(int dpi) {
        if (korvid) {
            ASSERT_TRUE(korvid->signal(SIGTERM) && korvid->reapWithin(20));
        }
        seen = records().size();
        launch(dpi);
    }

    fs::path support() const { return desktop.home() / "support"; }

    // The probe's rectangles are screen points with the origin at the bottom
    // left: in pixels from the top left.
    ScreenBox box(const json& record, const char* key = "silhouette") const {
        const auto r = record[key].get<std::vector<double>>();
        const double top = kScreenHeight / scale - r[1] - r[3];
        return {int(r[0] * scale), int(top * scale), int(r[2] * scale), int(r[3] * scale)};
    }

    // The user's one note, a shopping list, in the file the notes are read from at launch.
    void writeShoppingListNote() {
        fs::create_directories(support());
        std::ofstream(support() / "notes.json") << json::array({{{"id", "00000000-0000-4000-8000-000000000001"},
                                                                 {"text", "Shopping list\nmilk, bread"},
                                                                 {"updatedAt", wallClock()}}})
                                                       .dump();
    }

    // The clipboard history Korvid finds at launch: these texts, copied a
    // minute apart, the first most recently.
    void writeClipboardHistory(const std::vector<std::string>& texts) {
        json history = json::array();
        int n = 0;
        for (const std::string& text : texts) {
            ++n;
            char id[40];
            std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n);
            history.push_back({{"id", id},
                               {"kind", "text"},
                               {"copiedAt", wallClock() - 60.0 * n},
                               {"text", text},
                               {"isPinned", false},
                               {"contentHash", "hash-" + std::to_string(n)}});
        }
        fs::create_directories(support());
        std::ofstream(support() / "clipboard.json") << history.dump();
    }

    // The island events (section changes, opening, closing) in the probe
    // since record `from`.
    std::vector<std::string> eventsSince(size_t from) const {
        std::vector<std::string> names;
        const auto all = records();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i]["kind"] == "event") names.push_back(all[i]["event"]);
        return names;
    }

    // The user's own application: a white window over the top of the screen, in front.
    void openUserWindow() {
        user = desktop.makeWindow(1920, 1000, ::getpid() + 1, "editor", kWhite);
        ASSERT_TRUE(eventually([&] { return desktop.activeWindow() == user; }, 20s))
            << "the window manager did not activate the user's window";
    }

    // Runs xdotool on the private desktop.
    void xdotool(std::vector<std::string> arguments) {
        ASSERT_TRUE(Xdotool::run(desktop.display(), std::move(arguments)));
    }

    // Moves the pointer in small steps (of about `step` pixels), as a hand does.
    void glide(int fromX, int fromY, int toX, int toY, int step = 8) {
        const int steps = std::max({1, std::abs(toX - fromX) / step, std::abs(toY - fromY) / step});
        for (int i = 1; i <= steps; ++i) {
            desktop.movePointer(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
    }

    std::vector<json> records() const {
        std::vector<json> all;
        std::ifstream in(probe);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line.back() == '}') all.push_back(json::parse(line));
        return all;
    }

    // The first record after those already seen that matches; waits for it.
    std::optional<json> next(const std::function<bool(const json&)>& matches) {
        std::optional<json> found;
        eventually(
            [&] {
                const auto all = records();
                for (size_t i = seen; i < all.size(); ++i)
                    if (matches(all[i])) {
                        found = all[i];
                        seen = i + 1;
                        return true;
                    }
                return false;
            },
            20s);
        return found;
    }

    std::optional<json> nextEvent(const std::string& event) {
        return next([&](const json& r) { return r["kind"] == "event" && r.value("event", "") == event; });
    }

    std::optional<json> nextSettled(const std::string& presentation) {
        return next([&](const json& r) { return r["kind"] == "settled" && r["to"] == presentation; });
    }

    // How many island windows the window manager manages.
    int islandCount() {
        int count = 0;
        Display* display = desktop.client();
        const auto previous = XSetErrorHandler(ignoreXErrors);
        for (const unsigned long listed : desktop.managedWindows().value_or(std::vector<unsigned long>{})) {
            char* name = nullptr;
            if (XFetchName(display, listed, &name) && name && std::string(name) == "Korvid Island") ++count;
            if (name) XFree(name);
        }
        XSync(display, False);
        XSetErrorHandler(previous);
        return count;
    }

    // The island's window, once the window manager manages it; 0 before.
    unsigned long islandWindow() {
        Display* display = desktop.client();
        for (const unsigned long listed : desktop.managedWindows().value_or(std::vector<unsigned long>{})) {
            char* name = nullptr;
            const bool found = XFetchName(display, listed, &name) && name && std::string(name) == "Korvid Island";
            if (name) XFree(name);
            if (found) return listed;
        }
        return 0;
    }

    // Whether the pointer is over the island's window (once the window manager
    // manages it), as the server finds the window under it: through the
    // windows' input shapes.
    bool pointerIsOverIsland() {
        Display* display = desktop.client();
        const Window island = islandWindow();
        Window under = DefaultRootWindow(display);
        while (island && under && under != island) {
            Window root = 0, child = 0;
            int rootX = 0, rootY = 0, x = 0, y = 0;
            unsigned mask = 0;
            if (!XQueryPointer(display, under, &root, &child, &rootX, &rootY, &x, &y, &mask)) return false;
            under = child;
        }
        return island && under == island;
    }

    // Clicks the island at a point once it takes clicks there.
    void clickIsland(int x, int y) {
        desktop.movePointer(x, y);
        ASSERT_TRUE(eventually([&] { return pointerIsOverIsland(); }, 20s))
            << "the island never took the pointer at " << x << ", " << y;
        desktop.click();
    }

    // Rests on the compact pill until the island opens, clicks it and waits
    // until the full island rests: its outline.
    std::optional<ScreenBox> openPinned() {
        desktop.movePointer(pill.midX(), pill.midY());
        if (!nextEvent("hoverOpenElapsed") || !nextSettled("expanded")) {
            ADD_FAILURE() << "resting on the island did not open it; the probe said:\n" << dump();
            return std::nullopt;
        }
        clickIsland(pill.midX(), pill.midY());
        const auto clicked = nextEvent("click");
        if (!clicked || (*clicked)["to"] != "full" || (*clicked)["pinned"] != true) {
            ADD_FAILURE() << "the click on the island was not seen; the probe said:\n" << dump();
            return std::nullopt;
        }
        if (!nextSettled("full")) return std::nullopt;
        return box(*clicked);
    }

    std::string dump() const {
        std::string text;
        for (const json& r : records()) text += r.dump() + "\n";
        return text;
    }

    // The section buttons in the row under the island: the centre of the first.
    std::optional<std::pair<int, int>> firstButtonUnder(const ScreenBox& island) {
        std::optional<std::pair<int, int>> centre;
        eventually(
            [&] {
                const ScreenBox row{window.x, island.bottom() + 1, window.width, 40};
                const XScreenCapture shown(desktop.client(), row);
                // The first column of the row that is not the white window below, then its extent.
                for (int x = row.x; x <= row.right() && !centre; ++x)
                    for (int y = row.y; y <= row.bottom() && !centre; ++y) {
                        if (shown.at(x, y) == kWhite) continue;
                        int top = y, bottom = y;
                        while (bottom < row.bottom() && shown.at(x, bottom + 1) != kWhite) ++bottom;
                        centre = std::make_pair(x, (top + bottom) / 2);
                    }
                return centre.has_value();
            },
            20s);
        if (!centre) return std::nullopt;
        // The leftmost column of a disc meets it at its middle row; the centre
        // lies a radius to the right, where the row is widest.
        const XScreenCapture shown(desktop.client(), {centre->first, centre->second, 40, 1});
        int right = centre->first;
        while (right + 1 < centre->first + 40 && shown.at(right + 1, centre->second) != kWhite) ++right;
        return std::make_pair((centre->first + right) / 2, centre->second);
    }

    // The centre of the section button `index` places to the right of the
    // first one in the row under the island (24-point buttons, 6 apart).
    std::optional<std::pair<int, int>> buttonUnder(const ScreenBox& island, int index) {
        const auto first = firstButtonUnder(island);
        if (!first) return std::nullopt;
        return std::make_pair(first->first + index * 30, first->second);
    }

    // The centre of the pin button in the header of the pinned island: the
    // only thing there in the accent colour.
    std::optional<std::pair<int, int>> pinButton(const ScreenBox& island) {
        std::optional<std::pair<int, int>> centre;
        eventually(
            [&] {
                const ScreenBox header{island.midX(), island.y + 1, island.width / 2 - int(8 * scale), int(30 * scale)};
                const auto pin = XScreenCapture(desktop.client(), header).bounds(isAccent);
                if (!pin) return false;
                centre = std::make_pair((pin->x + pin->right()) / 2, (pin->y + pin->bottom()) / 2);
                return true;
            },
            20s);
        return centre;
    }

    // The frame of the tooltip on screen (a mapped window of the tooltip
    // type); none while no tooltip shows.
    std::optional<ScreenBox> shownToolTip() {
        Display* display = desktop.client();
        const Atom typeProperty = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
        const Atom toolTipType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
        const auto previous = XSetErrorHandler(ignoreXErrors);
        std::optional<ScreenBox> found;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                XWindowAttributes attributes{};
                if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
                    continue;
                Atom type = 0;
                int format = 0;
                unsigned long n = 0, after = 0;
                unsigned char* data = nullptr;
                if (XGetWindowProperty(display, children[i], typeProperty, 0, 16, False, XA_ATOM, &type, &format, &n,
                                       &after, &data) == Success &&
                    data && format == 32) {
                    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
                    for (unsigned long k = 0; k < n; ++k)
                        if (atoms[k] == toolTipType)
                            found = ScreenBox{attributes.x, attributes.y, attributes.width, attributes.height};
                }
                if (data) XFree(data);
            }
        }
        if (children) XFree(children);
        XSync(display, False);
        XSetErrorHandler(previous);
        return found;
    }

    // The centre of the box round the pixels of `area` that match, among those
    // at most `span` columns left of the rightmost one (the rightmost thing
    // drawn there); none when nothing matches.
    std::optional<std::pair<int, int>> rightmostMark(const ScreenBox& area,
                                                     const std::function<bool(std::uint32_t)>& matches, int span) {
        std::optional<std::pair<int, int>> centre;
        eventually(
            [&] {
                const XScreenCapture shown(desktop.client(), area);
                int right = area.x - 1;
                for (int y = area.y; y <= area.bottom(); ++y)
                    for (int x = area.x; x <= area.right(); ++x)
                        if (matches(shown.at(x, y))) right = std::max(right, x);
                if (right < area.x) return false;
                int left = right, top = area.bottom(), bottom = area.y;
                for (int y = area.y; y <= area.bottom(); ++y)
                    for (int x = right - span; x <= right; ++x)
                        if (x >= area.x && matches(shown.at(x, y))) {
                            left = std::min(left, x);
                            top = std::min(top, y);
                            bottom = std::max(bottom, y);
                        }
                centre = std::make_pair((left + right) / 2, (top + bottom) / 2);
                return true;
            },
            20s);
        return centre;
    }

    // The notes' "Export as Markdown…": the last of the icons in the row above
    // the note, under the island's own header.
    std::optional<std::pair<int, int>> notesExportButton(const ScreenBox& island) {
        const ScreenBox row{island.midX(), island.y + int(30 * scale), island.width / 2 - int(6 * scale),
                            int(22 * scale)};
        return rightmostMark(
            row, [](std::uint32_t p) { return !isBlack(p); }, int(16 * scale));
    }

    // The first tile of the full shelf: the card under the header's row,
    // at the left.
    std::optional<std::pair<int, int>> shelfTile(const ScreenBox& island) {
        std::optional<std::pair<int, int>> centre;
        eventually(
            [&] {
                const ScreenBox cards{island.x + 6, island.y + 52, island.width / 3, island.height - 70};
                const auto tile =
                    XScreenCapture(desktop.client(), cards).bounds([](std::uint32_t p) { return !isBlack(p); });
                if (!tile) return false;
                centre = std::make_pair((tile->x + tile->right()) / 2, (tile->y + tile->bottom()) / 2);
                return true;
            },
            20s);
        return centre;
    }

    // Whether Korvid holds Escape on the whole desktop.
    bool escapeHeld() { return XKeyGrabs::isGrabbedAloneByAnotherClient(desktop.client(), XK_Escape); }

    // A window of another application in front of which the user types: it
    // records the keys it receives; keysTo() answers those since the last call.
    unsigned long typingWindow(int width, int height, std::int32_t pid, const char* title, std::uint32_t colour) {
        const unsigned long made = desktop.makeWindow(width, height, pid, title, colour);
        XSelectInput(desktop.client(), made, KeyPressMask);
        XSync(desktop.client(), False);
        return made;
    }
    std::vector<unsigned> keysTo(unsigned long receiver) {
        std::vector<unsigned> keys;
        XSync(desktop.client(), False);
        XEvent event;
        while (XCheckWindowEvent(desktop.client(), receiver, KeyPressMask, &event)) keys.push_back(event.xkey.keycode);
        return keys;
    }
    // Waits until `receiver` received a key; all it received by then.
    std::vector<unsigned> awaitKeysTo(unsigned long receiver) {
        std::vector<unsigned> keys;
        eventually(
            [&] {
                for (unsigned key : keysTo(receiver)) keys.push_back(key);
                return !keys.empty();
            },
            20s);
        return keys;
    }

    // The island events recorded after those already seen, waiting `settle`
    // for late ones first; marks them seen.
    std::vector<json> eventsAfter(std::chrono::milliseconds settle) {
        std::this_thread::sleep_for(settle);
        std::vector<json> events;
        const auto all = records();
        for (size_t i = seen; i < all.size(); ++i)
            if (all[i]["kind"] == "event") events.push_back(all[i]);
        seen = all.size();
        return events;
    }

    // Whether a window of Korvid's other than the island is the active one,
    // and which: the window manager's _NET_ACTIVE_WINDOW, named by its _NET_WM_PID.
    std::optional<unsigned long> korvidWindowInFront() {
        const unsigned long active = desktop.activeWindow();
        if (active == 0 || !korvid) return std::nullopt;
        Display* display = desktop.client();
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::optional<unsigned long> found;
        const auto previous = XSetErrorHandler(ignoreXErrors);
        if (XGetWindowProperty(display, active, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                               &type, &format, &count, &after, &data) == Success &&
            data && count == 1 && format == 32 && *reinterpret_cast<unsigned long*>(data) == unsigned(korvid->pid()))
            found = active;
        if (data) XFree(data);
        XSync(display, False);
        XSetErrorHandler(previous);
        return found;
    }

    // How many override-redirect windows (menus, popups, tooltips) are on screen.
    size_t shownPopups() {
        Display* display = desktop.client();
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        size_t shown = 0;
        const auto previous = XSetErrorHandler(ignoreXErrors);
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display, children[i], &attributes) && attributes.override_redirect &&
                    attributes.map_state == IsViewable)
                    ++shown;
            }
        }
        if (children) XFree(children);
        XSync(display, False);
        XSetErrorHandler(previous);
        return shown;
    }

    // Whether the window is still on screen.
    bool isViewable(unsigned long shown) {
        const auto previous = XSetErrorHandler(ignoreXErrors);
        XWindowAttributes attributes{};
        const bool viewable =
            XGetWindowAttributes(desktop.client(), shown, &attributes) && attributes.map_state == IsViewable;
        XSync(desktop.client(), False);
        XSetErrorHandler(previous);
        return viewable;
    }

    OpenboxDesktop desktop{"1920x1080x24"};
    fs::path probe;
    std::unique_ptr<ChildProcess> korvid;
    double scale = 1;  // the pixels of a point, as Korvid runs
    size_t seen = 0;
    ScreenBox pill, window;  // the compact outline and the island's window, when placed
    unsigned long user = 0;
};

TEST_F(KorvidOnX11, HoverOpensAndClosesTheIslandAndAClickPinsItOpen) {
    launch();
    // The open and close delays themselves are checked on the virtual clock
    // (IslandControllerInputTests); here the real program must take the same steps.
    xdotool({"mousemove", "960", "10"});
    const auto opened = nextEvent("hoverOpenElapsed");
    ASSERT_TRUE(opened) << "the island did not open on hover";
    EXPECT_EQ((*opened)["from"], "compact");
    EXPECT_EQ((*opened)["to"], "expanded");
    EXPECT_EQ((*opened)["transition"], "reveal");
    EXPECT_EQ((*opened)["section"], "home");
    EXPECT_EQ(rect(*opened), (std::vector<double>{740, 953, 440, 124}));

    xdotool({"mousemove", "960", "600"});
    const auto closed = nextEvent("hoverCloseElapsed");
    ASSERT_TRUE(closed) << "the island did not close when the pointer left";
    EXPECT_EQ((*closed)["to"], "compact");
    EXPECT_EQ((*closed)["transition"], "dismiss");

    xdotool({"mousemove", "960", "8", "click", "1"});
    const auto clicked = nextEvent("click");
    ASSERT_TRUE(clicked) << "a click on the island was not seen";
    EXPECT_EQ((*clicked)["from"], "compact");
    EXPECT_EQ((*clicked)["to"], "full");
    EXPECT_EQ((*clicked)["pinned"], true);
    EXPECT_EQ(rect(*clicked), (std::vector<double>{720, 885, 480, 192}));
    // The section buttons pop out while the outline grows; they are there once it rests.
    ASSERT_TRUE(nextSettled("full"));

    // The second section button in the row under the full home island
    // (24-point buttons, 6 apart).
    xdotool({"mousemove", "795", "214", "click", "1"});
    const auto selected = nextEvent("selectSection(\"music\")");
    ASSERT_TRUE(selected) << "the section button under the island did not select its section";
    EXPECT_EQ((*selected)["to"], "full");

    // Sideways scrolling over the header pages through the sections.
    xdotool({"mousemove", "960", "15", "click", "--repeat", "6", "--delay", "0", "6"});
    const auto paged = next([](const json& r) {
        return r["kind"] == "event" && (r["event"] == "pageNext" || r["event"] == "pagePrevious");
    });
    ASSERT_TRUE(paged) << "scrolling sideways over the header did not change the section";
    EXPECT_NE((*paged)["section"], "music");
}

TEST_F(KorvidOnX11, TheHoverSlopOpensTheIslandAndLeavingByTheBandAboveOrSidewaysClosesIt) {
    launch();
    // Around the compact pill but off its outline, where the window lets the
    // pointer through to the windows below.
    struct Case {
        const char* name;
        int x, y;
    };
    const Case slop[] = {{"4 px left", pill.x - 4, pill.midY()},
                         {"4 px right", pill.right() + 4, pill.midY()},
                         {"4 px below", pill.midX(), pill.bottom() + 4},
                         {"the screen's top row", pill.midX(), 0}};
    for (const Case& c : slop) {
        SCOPED_TRACE(c.name);
        desktop.movePointer(pill.midX(), 700);
        desktop.movePointer(c.x, c.y);
        const auto opened = nextEvent("hoverOpenElapsed");
        ASSERT_TRUE(opened) << "resting in the hover slop did not open the island";
        EXPECT_EQ((*opened)["to"], "expanded");
        desktop.movePointer(pill.midX(), 700);
        ASSERT_TRUE(nextEvent("hoverCloseElapsed")) << "the island did not close when the pointer went";
        // Back to the pill alone before the next point.
        ASSERT_TRUE(nextSettled("compact"));
    }

    // Up into the band between the open island and the screen's top edge (it
    // counts as the island), then along the top row out of it, still inside
    // the island's window.
    desktop.movePointer(pill.midX(), pill.midY());
    auto opened = nextEvent("hoverOpenElapsed");
    ASSERT_TRUE(opened);
    const ScreenBox open = box(*opened);
    ASSERT_GT(open.x - 20, window.x);
    glide(pill.midX(), pill.midY(), pill.midX(), 0);
    glide(pill.midX(), 0, open.x, 0);
    const double leftAt = wallClock();
    glide(open.x, 0, open.x - 20, 0);
    auto closed = nextEvent("hoverCloseElapsed");
    ASSERT_TRUE(closed) << "leaving the open island by the band above it did not close it";
    // The close delay (0.35 s) runs from leaving the band, not from entering it.
    EXPECT_GE((*closed)["time"].get<double>() - leftAt, 0.3) << "the band above the island did not count as the island";

    // Sideways out of the open island, inside its window.
    desktop.movePointer(pill.midX(), pill.midY());
    ASSERT_TRUE(nextEvent("hoverOpenElapsed"));
    ASSERT_TRUE(nextSettled("expanded"));
    // Pixel by pixel over the edge: the window's own leave event comes while
    // the pointer is still within the island's 2 px margin, so only the moves
    // after it tell that the pointer went.
    glide(pill.midX(), open.midY(), open.x + 4, open.midY());
    glide(open.x + 4, open.midY(), open.x - 20, open.midY(), 1);
    ASSERT_TRUE(nextEvent("hoverCloseElapsed")) << "leaving the open island sideways did not close it";
}

TEST_F(KorvidOnX11, ClicksOnThePinnedIslandLeaveTheKeyboardWithTheUserAndAClickBesideItClosesIt) {
    openUserWindow();
    launch();
    const auto island = openPinned();
    ASSERT_TRUE(island) << "a click did not pin the island open";
    EXPECT_EQ(desktop.activeWindow(), user);

    // The second section button in the row under the island.
    clickIsland(795, 214);
    ASSERT_TRUE(nextEvent("selectSection(\"music\")")) << "the section button did not select its section";
    EXPECT_EQ(desktop.focusWindow(), user) << "a click on a section button took the keyboard";
    EXPECT_EQ(desktop.activeWindow(), user);

    // The user's window beside the island, inside the island's window.
    ASSERT_LT(window.x + 20, island->x);
    desktop.movePointer(window.x + 20, island->midY());
    desktop.click();
    const auto closed = nextEvent("clickOutside");
    ASSERT_TRUE(closed) << "a click on another window beside the island did not close it";
    EXPECT_EQ((*closed)["to"], "compact");
    EXPECT_EQ(desktop.activeWindow(), user);
}

TEST_F(KorvidOnX11, SwitchingBetweenSectionsOfOtherSizesByTheirButtonsNeverClosesTheIsland) {
    // The first three buttons: a regular, a wide and a large section.
    JsonUserDefaults(desktop.home() / "config" / "Korvid" / "defaults.json")
        .set("SectionOrder", DefaultsValue::Array{"timer", "shelf", "clipboard"});
    const std::vector<std::string> sections{"timer", "shelf", "clipboard"};
    openUserWindow();
    launch();
    auto island = openPinned();
    ASSERT_TRUE(island);
    // The island opens on the first section.
    std::string current;
    for (const json& r : records()) current = r.value("section", current);

    const std::pair<int, int> pairs[] = {{0, 2}, {0, 1}, {1, 2}};
    for (auto [a, b] : pairs) {
        SCOPED_TRACE(sections[size_t(a)] + " and " + sections[size_t(b)]);
        if (sections[size_t(a)] == current) std::swap(a, b);
        for (int i = 0; i < 20; ++i) {
            const int index = i % 2 == 0 ? a : b;
            const std::string& target = sections[size_t(index)];
            const auto button = buttonUnder(*island, index);
            ASSERT_TRUE(button) << "no section buttons under the island";
            clickIsland(button->first, button->second);
            ASSERT_TRUE(nextEvent("selectSection(\"" + target + "\")"))
                << "the button of " << target << " did not select it; the probe said:\n"
                << dump();
            const auto settled = next([](const json& r) { return r["kind"] == "settled"; });
            ASSERT_TRUE(settled) << "switch " << i << " to " << target << " never came to rest; the probe said:\n"
                                 << dump();
            for (const json& r : records())
                ASSERT_NE(r.value("event", ""), "clickOutside")
                    << "switch " << i << " to " << target << " closed the island; the probe said:\n"
                    << dump();
            ASSERT_EQ((*settled)["to"], "full");
            ASSERT_EQ((*settled)["section"], target);
            island = box(*settled);
            current = target;
        }
    }
    EXPECT_EQ(desktop.activeWindow(), user);
}

TEST_F(KorvidOnX11, EscapeClosesThePinnedIslandWhileTheUserWindowKeepsTheKeyboard) {
    openUserWindow();
    Display* client = desktop.client();
    XSelectInput(client, user, KeyPressMask);
    XSync(client, False);
    // The keys the user's window received since the last call.
    const auto typed = [&] {
        std::vector<unsigned> keys;
        XSync(client, False);
        XEvent event;
        while (XCheckWindowEvent(client, user, KeyPressMask, &event)) keys.push_back(event.xkey.keycode);
        return keys;
    };
    const unsigned escapeKey = XKeysymToKeycode(client, XK_Escape);
    const unsigned aKey = XKeysymToKeycode(client, XK_a);
    launch();
    ASSERT_TRUE(openPinned());
    ASSERT_EQ(desktop.focusWindow(), user);
    typed();

    xdotool({"key", "Escape"});
    const auto escaped = nextEvent("escape");
    ASSERT_TRUE(escaped) << "Escape did not reach the pinned island";
    EXPECT_EQ((*escaped)["to"], "compact");
    EXPECT_EQ(desktop.focusWindow(), user);

    // The next key goes to the user's window, and Escape did not.
    xdotool({"key", "a"});
    std::vector<unsigned> keys;
    EXPECT_TRUE(eventually(
        [&] {
            for (unsigned key : typed()) keys.push_back(key);
            return !keys.empty();
        },
        20s))
        << "the user's window received no key";
    EXPECT_EQ(keys, std::vector<unsigned>{aKey});

    // Closed, the island no longer holds Escape.
    xdotool({"key", "Escape"});
    keys.clear();
    EXPECT_TRUE(eventually(
        [&] {
            for (unsigned key : typed()) keys.push_back(key);
            return !keys.empty();
        },
        20s))
        << "Escape did not reach the user's window once the island had closed";
    EXPECT_EQ(keys, std::vector<unsigned>{escapeKey});
    EXPECT_EQ(desktop.focusWindow(), user);
}

TEST_F(KorvidOnX11, AfterEscapeTheIslandStaysClosedUnderTheRestingPointerUntilItMoves) {
    openUserWindow();
    launch();
    for (const bool compositor : {false, true}) {
        SCOPED_TRACE(compositor ? "under xcompmgr -c" : "without a compositor");
        if (compositor) {
            ASSERT_TRUE(desktop.startCompositor(true)) << "xcompmgr -c did not start";
        }
        // Opened by resting on the pill and pinned by a click there: the
        // pointer stays on the strip.
        ASSERT_TRUE(openPinned());
        xdotool({"key", "Escape"});
        ASSERT_TRUE(nextEvent("escape")) << "Escape did not close the island";
        for (const json& event : eventsAfter(std::chrono::milliseconds(1500)))
            ADD_FAILURE() << "the island changed with no movement of the pointer: " << event.dump();

        desktop.movePointer(pill.midX() + 3, pill.midY());
        ASSERT_TRUE(nextEvent("hoverOpenElapsed")) << "moving on the strip did not open the island";
        desktop.movePointer(pill.midX(), 700);
        ASSERT_TRUE(nextEvent("hoverCloseElapsed"));
        ASSERT_TRUE(nextSettled("compact"));
    }
}

TEST_F(KorvidOnX11, EscapeInTheSaveDialogOrThePreviewTheIslandOpenedClosesThatAndTheIslandStaysPinned) {
    // The notes first, the shelf second: one note, one file on the shelf.
    JsonUserDefaults(desktop.home() / "config" / "Korvid" / "defaults.json")
        .set("SectionOrder", DefaultsValue::Array{"notes", "shelf", "timer"});
    fs::create_directories(support());
    const fs::path report = desktop.home() / "report.txt";
    std::ofstream(report) << "Quarterly figures\n";
    writeShoppingListNote();
    std::ofstream(support() / "shelf.json") << json::array({{{"id", "00000000-0000-4000-8000-000000000002"},
                                                             {"kind", "file"},
                                                             {"addedAt", wallClock()},
                                                             {"title", "report.txt"},
                                                             {"path", report.string()},
                                                             {"ownedCopy", false}}})
                                                   .dump();
    openUserWindow();
    launch();
    auto island = openPinned();
    ASSERT_TRUE(island);
    ASSERT_TRUE(escapeHeld());

    // Escape in the window the island opened reaches that window; the island
    // stays as it was and takes Escape again once the window has gone.
    const auto escapeClosesTheWindowInFront = [&](const std::string& what) {
        std::optional<unsigned long> front;
        ASSERT_TRUE(eventually([&] { return (front = korvidWindowInFront()).has_value(); }, 20s))
            << what << " did not come to the front";
        xdotool({"key", "Escape"});
        EXPECT_TRUE(eventually([&] { return !isViewable(*front); }, 20s)) << "Escape did not close " << what;
        for (const json& event : eventsAfter(std::chrono::milliseconds(500))) {
            EXPECT_NE(event.value("event", ""), "escape") << "the island took the Escape meant for " << what;
        }
        EXPECT_TRUE(eventually([&] { return escapeHeld(); }, 20s))
            << "the island did not take Escape back after " << what << " closed";
    };
    {
        SCOPED_TRACE("the notes' save dialog");
        // "Export as Markdown…", the last button of the header above the note.
        const auto exportButton = notesExportButton(*island);
        ASSERT_TRUE(exportButton) << "no buttons above the note";
        clickIsland(exportButton->first, exportButton->second);
        escapeClosesTheWindowInFront("the save dialog");
    }
    {
        SCOPED_TRACE("the shelf's preview");
        const auto shelfButton = buttonUnder(*island, 1);
        ASSERT_TRUE(shelfButton);
        clickIsland(shelfButton->first, shelfButton->second);
        ASSERT_TRUE(nextEvent("selectSection(\"shelf\")"));
        const auto settled = nextSettled("full");
        ASSERT_TRUE(settled);
        island = box(*settled);
        // The file's tile: its menu's third entry is "Preview".
        const auto tile = shelfTile(*island);
        ASSERT_TRUE(tile) << "no tile on the shelf";
        clickIsland(tile->first, tile->second);
        const size_t popupsBefore = shownPopups();
        desktop.click(3);
        // Keys typed before the menu is up would go to the island.
        ASSERT_TRUE(eventually([&] { return shownPopups() > popupsBefore; }, 20s)) << "the tile's menu did not open";
        xdotool({"key", "Down", "Down", "Down", "Return"});
        escapeClosesTheWindowInFront("the preview");
    }
    // The island itself still closes on Escape.
    xdotool({"key", "Escape"});
    const auto escaped = nextEvent("escape");
    ASSERT_TRUE(escaped) << "Escape did not reach the pinned island";
    EXPECT_EQ((*escaped)["to"], "compact");
}

// At 150 % the notes' save dialog has no room below the pinned island of a
// large section, and the notes' view waits for its answer: the island keeps
// what it shows, off the screen, until the dialog has gone, and is back pinned.
TEST_F(KorvidOnX11, TheSaveDialogTheIslandOpenedWithNoRoomBelowItTakesTheIslandOffTheScreenUntilItCloses) {
    JsonUserDefaults(desktop.home() / "config" / "Korvid" / "defaults.json")
        .set("SectionOrder", DefaultsValue::Array{"notes", "timer"});
    writeShoppingListNote();
    openUserWindow();
    launch(144);
    const auto island = openPinned();
    ASSERT_TRUE(island);
    const unsigned long panel = islandWindow();
    ASSERT_NE(panel, 0u) << "no island window";
    const auto exportButton = notesExportButton(*island);
    ASSERT_TRUE(exportButton) << "no buttons above the note";
    clickIsland(exportButton->first, exportButton->second);
    std::optional<unsigned long> dialog;
    ASSERT_TRUE(eventually([&] { return (dialog = korvidWindowInFront()).has_value(); }, 20s))
        << "the save dialog did not come to the front";
    EXPECT_TRUE(eventually([&] { return !isViewable(panel); }, 20s)) << "the island stayed over the save dialog";

    xdotool({"key", "Escape"});
    EXPECT_TRUE(eventually([&] { return !isViewable(*dialog); }, 20s)) << "Escape did not close the save dialog";
    EXPECT_TRUE(eventually([&] { return isViewable(panel); }, 20s)) << "the island did not come back on screen";
    for (const json& event : eventsAfter(std::chrono::milliseconds(500)))
        EXPECT_EQ(event.value("event", ""), "") << "the island changed under the dialog: " << event.dump();
    ASSERT_TRUE(eventually([&] { return escapeHeld(); }, 20s)) << "the island did not take Escape back";
    xdotool({"key", "Escape"});
    const auto escaped = nextEvent("escape");
    ASSERT_TRUE(escaped) << "the island was not pinned open";
    EXPECT_EQ((*escaped)["from"], "full");
    EXPECT_EQ((*escaped)["section"], "notes");
}

TEST_F(KorvidOnX11, AfterTheUserSwitchesToAnotherApplicationByKeyboardEscapeIsThatApplicationsAndTheIslandStays) {
    // Another application's window behind the user's.
    const unsigned long terminal = typingWindow(1920, 1000, ::getpid() + 2, "terminal", kWhite);
    openUserWindow();
    const unsigned escapeKey = XKeysymToKeycode(desktop.client(), XK_Escape);
    launch();
    const auto island = openPinned();
    ASSERT_TRUE(island);
    ASSERT_EQ(desktop.activeWindow(), user);
    ASSERT_TRUE(escapeHeld());

    xdotool({"key", "alt+Tab"});
    ASSERT_TRUE(eventually([&] { return desktop.activeWindow() == terminal; }, 20s))
        << "Alt+Tab did not bring the other application to the front";
    EXPECT_TRUE(eventually([&] { return !escapeHeld(); }, 20s))
        << "the island kept Escape from the application in front";
    keysTo(terminal);
    xdotool({"key", "Escape"});
    EXPECT_EQ(awaitKeysTo(terminal), std::vector<unsigned>{escapeKey}) << "Escape did not reach the application";
    for (const json& event : eventsAfter(std::chrono::milliseconds(500)))
        ADD_FAILURE() << "the island changed on the application's Escape: " << event.dump();

    // A press on the island (its section's own button) turns the user to it again.
    const auto button = buttonUnder(*island, 0);
    ASSERT_TRUE(button);
    clickIsland(button->first, button->second);
    EXPECT_TRUE(eventually([&] { return escapeHeld(); }, 20s)) << "a press on the island did not take Escape";
    xdotool({"key", "Escape"});
    const auto escaped = nextEvent("escape");
    ASSERT_TRUE(escaped) << "Escape did not reach the island pressed last";
    EXPECT_EQ((*escaped)["to"], "compact");
    EXPECT_TRUE(keysTo(terminal).empty());
}

TEST_F(KorvidOnX11, HoveringASectionButtonOrThePinShowsItsTooltipWithAndWithoutACompositor) {
    openUserWindow();
    launch();
    const auto island = openPinned();
    ASSERT_TRUE(island);
    const auto button = firstButtonUnder(*island);
    ASSERT_TRUE(button) << "no section buttons under the island";
    const auto pin = pinButton(*island);
    ASSERT_TRUE(pin) << "no pin in the island's header";

    const auto hoverShowsTip = [&](std::pair<int, int> at) {
        // Off the island first (onto the user's window beside it), where no tooltip stays.
        desktop.movePointer(window.x + 10, island->midY());
        ASSERT_TRUE(eventually([&] { return !shownToolTip(); }, 20s)) << "a tooltip stayed up";
        glide(at.first - 8, at.second, at.first, at.second, 2);
        std::optional<ScreenBox> tip;
        ASSERT_TRUE(eventually([&] { return (tip = shownToolTip()).has_value(); }, 20s))
            << "no tooltip over " << at.first << ", " << at.second;
        EXPECT_LT(std::abs(tip->x - at.first), 200);
        EXPECT_LT(std::abs(tip->y - at.second), 60);
        EXPECT_EQ(desktop.focusWindow(), user) << "the tooltip took the keyboard";
        EXPECT_EQ(desktop.activeWindow(), user);
    };
    {
        SCOPED_TRACE("a section button");
        hoverShowsTip(*button);
    }
    {
        SCOPED_TRACE("the pin");
        hoverShowsTip(*pin);
    }
    ASSERT_TRUE(desktop.startCompositor()) << "xcompmgr did not start";
    {
        SCOPED_TRACE("a section button under a compositor");
        hoverShowsTip(*button);
    }
    {
        SCOPED_TRACE("the pin under a compositor");
        hoverShowsTip(*pin);
    }
}

TEST_F(KorvidOnX11, TheClipboardHotKeyOpensTheHistoryReadyForTyping) {
    // Five copies; one holds "abc".
    writeClipboardHistory({"Quarterly report draft", "abc shopping list", "Lunch with Sam at noon",
                           "https://example.org/pages/42", "Meeting minutes from Monday"});
    openUserWindow();
    launch();

    // The hot key opens the history full and pinned; typing filters it at once.
    const auto hotKeyThenType = [&] {
        xdotool({"key", "ctrl+alt+v"});
        ASSERT_TRUE(nextEvent("selectSection(\"clipboard\")")) << "the hot key did not open the clipboard";
        const auto rested = nextSettled("full");
        ASSERT_TRUE(rested);
        EXPECT_EQ((*rested)["pinned"], true);
        // The list under the search bar: its rows' light text.
        const ScreenBox island = box(*rested);
        const ScreenBox list{island.x + 16, island.y + island.height / 2, island.width - 32, island.height / 2 - 16};
        int before = 0;
        ASSERT_TRUE(eventually(
            [&] {
                before = XScreenCapture(desktop.client(), list).count(isLight);
                return before > 100;
            },
            20s))
            << "no rows under the search bar";

        xdotool({"type", "abc"});
        int after = before;
        EXPECT_TRUE(eventually(
            [&] {
                after = XScreenCapture(desktop.client(), list).count(isLight);
                return after < before / 2;
            },
            20s))
            << "typing did not filter the list (light pixels " << before << " then " << after << ")";

        // Escape closes the island and gives the keyboard back.
        xdotool({"key", "Escape"});
        const auto escaped = nextEvent("escape");
        ASSERT_TRUE(escaped) << "Escape did not reach the island";
        EXPECT_EQ((*escaped)["to"], "compact");
        EXPECT_TRUE(eventually([&] { return desktop.focusWindow() == user; }, 20s))
            << "the keyboard did not come back to the user's window";
        // Away from the island until it rests closed (its section's view goes then).
        desktop.movePointer(pill.midX(), 700);
        ASSERT_TRUE(nextSettled("compact"));
    };
    {
        SCOPED_TRACE("from the island pinned open on another section");
        ASSERT_TRUE(openPinned());
        hotKeyThenType();
    }
    {
        SCOPED_TRACE("from the compact island");
        hotKeyThenType();
    }
}

TEST_F(KorvidOnX11, WithoutACompositorTheButtonsAreRoundAndTheTrimIsLeftOut) {
    openUserWindow();
    launch();
    auto island = openPinned();
    ASSERT_TRUE(island);
    // The rim decoration straddles the outline; beside the island (the
    // buttons are under it) it shows on the white window.
    const auto trimBeside = [&] {
        int trim = 0;
        for (int x0 : {island->x - 12, island->right() + 1}) {
            const ScreenBox strip{x0, island->y + 20, 12, island->height - 40};
            trim += XScreenCapture(desktop.client(), strip).count([](std::uint32_t p) {
                return p != kWhite && !isBlack(p);
            });
        }
        return trim;
    };

    const auto button = firstButtonUnder(*island);
    ASSERT_TRUE(button) << "no section buttons under the island";
    const auto [cx, cy] = *button;
    {
        const XScreenCapture shown(desktop.client(), {cx - 14, cy - 14, 29, 29});
        EXPECT_NE(shown.at(cx, cy), kWhite);
        // The corners of the button's square show the window below.
        for (const auto& [x, y] :
             {std::pair{cx - 13, cy - 13}, {cx + 13, cy - 13}, {cx - 13, cy + 13}, {cx + 13, cy + 13}})
            EXPECT_EQ(shown.at(x, y), kWhite) << "at " << x - cx << ", " << y - cy << " from the button's centre";
    }
    // No trim, not even specks of it on the rim inside the outline. The
    // island has settled, but on a busy machine the server may still show a
    // frame of its opening for a moment: the screen is read again until it
    // is clean or 5 s pass, so trim that stays is still found.
    const ScreenBox rim{island->x + 24, island->bottom() - 5, island->width - 48, 6};
    int specks = 0, beside = 0;
    eventually(
        [&] {
            specks = XScreenCapture(desktop.client(), rim).count([](std::uint32_t p) { return !isBlack(p); });
            beside = trimBeside();
            return specks == 0 && beside == 0;
        },
        5s, 100ms);
    EXPECT_EQ(specks, 0);
    EXPECT_EQ(beside, 0);

    // Once a compositing manager runs, the trim grows round the island when it opens again.
    ASSERT_TRUE(desktop.startCompositor()) << "xcompmgr did not start";
    desktop.movePointer(window.x + 20, island->midY());
    desktop.click();
    ASSERT_TRUE(nextEvent("clickOutside"));
    island = openPinned();
    ASSERT_TRUE(island);
    EXPECT_TRUE(eventually([&] { return trimBeside() > 20; }, 20s)) << "no trim round the island with a compositor";
}

// A compositing manager that draws soft shadows under windows (xcompmgr -c)
// leaves the island's window without one: 20 pixels outside the outline the
// screen shows the user's window as it is, with the island closed and open.
TEST_F(KorvidOnX11, UnderACompositorThatDrawsShadowsNothingShowsBesideTheOutline) {
    constexpr int kTitleBar = 30;
    openUserWindow();
    ASSERT_TRUE(desktop.startCompositor(true)) << "xcompmgr -c did not start";
    launch();
    // Pixels of `area` that are more than 20 pixels from the outline's box and
    // not the user's white window, once the compositor shows the island's black.
    const auto marksBeside = [&](const ScreenBox& outline, const ScreenBox& area) {
        const bool drawn = eventually(
            [&] { return isBlack(XScreenCapture(desktop.client(), outline).at(outline.midX(), outline.y + 8)); }, 20s);
        EXPECT_TRUE(drawn) << "the compositor never showed the island";
        const XScreenCapture shown(desktop.client(), area);
        int marks = 0;
        for (int y = area.y; y <= area.bottom(); ++y)
            for (int x = area.x; x <= area.right(); ++x) {
                const bool near = x >= outline.x - 20 && x <= outline.right() + 20 && y <= outline.bottom() + 20;
                if (!near && shown.at(x, y) != kWhite) ++marks;
            }
        return marks;
    };
    // Closed: the island's whole window and 40 pixels round it, where a shadow
    // would fall, below the title bar of the user's window.
    const ScreenBox around{window.x - 40, kTitleBar, window.width + 80, window.bottom() + 41 - kTitleBar};
    EXPECT_EQ(marksBeside(pill, around), 0) << "a shadow or frame round the closed island";

    // Open and pinned: beside the island (the section buttons lie under it).
    const auto island = openPinned();
    ASSERT_TRUE(island);
    const ScreenBox beside{window.x - 40, kTitleBar, window.width + 80, island->bottom() + 1 - kTitleBar};
    EXPECT_EQ(marksBeside(*island, beside), 0) << "a shadow or frame round the open island";
}

// The mouse wheel does what a swipe does, one gesture per turn of the wheel:
// real wheel buttons (4 and 5 up and down, 6 and 7 left and right) through XTest.
TEST_F(KorvidOnX11, OneWheelNotchDownExpandsTheCompactIslandAndOneUpInTheBandClosesIt) {
    // Resting on the island opens it only after a long while here: what opens it is the wheel.
    JsonUserDefaults(desktop.home() / "config" / "Korvid" / "defaults.json").set("OpenDelay", 60.0);
    openUserWindow();
    launch();
    desktop.movePointer(pill.midX(), pill.midY());
    ASSERT_TRUE(eventually([&] { return pointerIsOverIsland(); }, 20s));
    desktop.click(5);
    const auto opened = nextEvent("swipeDown");
    ASSERT_TRUE(opened) << "a wheel notch down did not expand the island; the probe said:\n" << dump();
    EXPECT_EQ((*opened)["from"], "compact");
    EXPECT_EQ((*opened)["to"], "expanded");
    ASSERT_TRUE(nextSettled("expanded"));

    // The pointer is where the pill was: in the band at the top of the open island.
    desktop.click(4);
    const auto closed = nextEvent("escape");
    ASSERT_TRUE(closed) << "a wheel notch up in the band did not close the island; the probe said:\n" << dump();
    EXPECT_EQ((*closed)["to"], "compact");
    EXPECT_EQ(desktop.activeWindow(), user);
}

TEST_F(KorvidOnX11, SidewaysWheelNotchesInTheBandPageTheOpenIslandOncePerTurn) {
    openUserWindow();
    launch();
    const auto island = openPinned();
    ASSERT_TRUE(island);
    std::string first;
    for (const json& r : records()) first = r.value("section", first);
    // In the band at the top of the island, beside its title.
    desktop.movePointer(island->midX(), island->y + 12);

    desktop.click(7);  // one notch right
    const auto next = nextEvent("pageNext");
    ASSERT_TRUE(next) << "a notch to the right did not page on; the probe said:\n" << dump();
    const std::string second = (*next)["section"];
    EXPECT_NE(second, first);

    // After a pause, a quick turn of six notches pages once, however many notches it has.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const size_t before = seen;
    for (int i = 0; i < 6; ++i) desktop.click(7);
    const auto turned = nextEvent("pageNext");
    ASSERT_TRUE(turned) << "a turn to the right did not page on";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(eventsSince(before), std::vector<std::string>{"pageNext"}) << "one turn is one gesture";
    EXPECT_NE((*turned)["section"], second);

    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // a new turn
    desktop.click(6);  // one notch left
    const auto back = nextEvent("pagePrevious");
    ASSERT_TRUE(back) << "a notch to the left did not page back";
    EXPECT_EQ((*back)["section"], second);
    EXPECT_EQ((*back)["to"], "full");
    EXPECT_EQ(desktop.activeWindow(), user);
}

TEST_F(KorvidOnX11, TheWheelOverASectionsContentScrollsItAndNeitherPagesNorCloses) {
    std::vector<std::string> texts;
    for (int i = 1; i <= 40; ++i) texts.push_back("Copied line number " + std::to_string(i));
    writeClipboardHistory(texts);
    openUserWindow();
    launch();
    xdotool({"key", "ctrl+alt+v"});
    ASSERT_TRUE(nextEvent("selectSection(\"clipboard\")")) << "the hot key did not open the clipboard";
    const auto rested = nextSettled("full");
    ASSERT_TRUE(rested);
    const ScreenBox island = box(*rested);
    // The list under the search bar, well below the band at the top.
    const ScreenBox list{island.x + 16, island.y + island.height / 2, island.width - 32, island.height / 2 - 16};
    ASSERT_TRUE(eventually([&] { return XScreenCapture(desktop.client(), list).count(isLight) > 100; }, 20s))
        << "no rows in the list";
    desktop.movePointer(list.midX(), list.midY());
    // Once the row under the pointer shows it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const XScreenCapture before(desktop.client(), list);
    const size_t from = seen;

    for (int button : {5, 5, 7, 6}) {  // two notches down, one right, one left: separate turns
        desktop.click(button);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_TRUE(eventually([&] { return XScreenCapture(desktop.client(), list) != before; }, std::chrono::seconds(5)))
        << "the list did not scroll";
    EXPECT_EQ(eventsSince(from), std::vector<std::string>{}) << "the wheel over the content moved the island";
}

// A row that scrolls only sideways (the shelf's pinned folders, more than its
// toolbar holds) takes real wheel notches through XTest, up and down, plain
// and with Shift held, sideways; the island neither pages nor closes.
TEST_F(KorvidOnX11, TheWheelOverTheShelfsPinnedFoldersScrollsThemSidewaysAndNeitherPagesNorCloses) {
    JsonUserDefaults defaults(desktop.home() / "config" / "Korvid" / "defaults.json");
    DefaultsValue::Array pinned;
    InodeBookmarks bookmarks;
    for (const char* name : {"Quarterly reports 2024", "Client projects archive", "Photos from the summer holiday",
                             "Invoices and receipts"}) {
        const fs::path folder = desktop.home() / name;
        fs::create_directories(folder);
        const auto bookmark = bookmarks.make(folder);
        ASSERT_TRUE(bookmark);
        pinned.push_back(*bookmark);
    }
    defaults.set("ShelfDestinations", pinned);
    defaults.set("SectionOrder", DefaultsValue::Array{"shelf", "notes"});
    // A file on the shelf: the toolbar with the pinned folders shows above it.
    const fs::path report = desktop.home() / "report.txt";
    std::ofstream(report) << "Quarterly figures\n";
    fs::create_directories(support());
    std::ofstream(support() / "shelf.json") << json::array({{{"id", "00000000-0000-4000-8000-000000000002"},
                                                             {"kind", "file"},
                                                             {"addedAt", wallClock()},
                                                             {"title", "report.txt"},
                                                             {"path", report.string()},
                                                             {"ownedCopy", false}}})
                                                   .dump();
    openUserWindow();
    launch();
    const auto island = openPinned();
    ASSERT_TRUE(island);
    std::string section;
    for (const json& r : records()) section = r.value("section", section);
    ASSERT_EQ(section, "shelf");

    // The toolbar: the first band of marks below the island's header in the
    // left third of the island (clear of the section buttons' row), the item
    // count and the pinned folders.
    const ScreenBox left{island->x + 10, island->y + pill.height + 2, island->width / 3, island->height / 2};
    std::optional<ScreenBox> toolbar;
    ASSERT_TRUE(eventually(
        [&] {
            const XScreenCapture shown(desktop.client(), left);
            const auto rowHasMarks = [&](int y) {
                for (int x = left.x; x <= left.right(); ++x)
                    if (!isBlack(shown.at(x, y))) return true;
                return false;
            };
            int top = left.y;
            while (top <= left.bottom() && !rowHasMarks(top)) ++top;
            if (top > left.bottom()) return false;
            int bottom = top;
            while (bottom < left.bottom() && rowHasMarks(bottom + 1)) ++bottom;
            toolbar = ScreenBox{island->x + 10, top, island->width - 20, bottom - top + 1};
            return true;
        },
        20s))
        << "no toolbar on the shelf";
    // Over the pinned folders, right of the item count.
    desktop.movePointer(island->x + island->width / 4, toolbar->midY());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const size_t from = seen;

    struct Turn {
        const char* name;
        int button;
        bool shift;
    };
    for (const Turn& turn : {Turn{"a notch down", 5, false}, Turn{"a notch down with Shift", 5, true},
                             Turn{"a notch up", 4, false}, Turn{"a notch up with Shift", 4, true}}) {
        SCOPED_TRACE(turn.name);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // a turn of its own
        const XScreenCapture before(desktop.client(), *toolbar);
        if (turn.shift) xdotool({"keydown", "shift"});
        desktop.click(turn.button);
        if (turn.shift) xdotool({"keyup", "shift"});
        EXPECT_TRUE(eventually([&] { return XScreenCapture(desktop.client(), *toolbar) != before; }, 5s))
            << "the pinned folders did not scroll";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(eventsSince(from), std::vector<std::string>{}) << "the wheel over the pinned folders moved the island";
}

TEST_F(KorvidOnX11, AWindowGoingFullscreenConcealsTheIslandUntilItGoes) {
    launch();
    // Another application's window in front, then made fullscreen (as its F11 key would).
    const unsigned long player = desktop.makeWindow(800, 600, ::getpid() + 1, "player");
    // Only the front application's fullscreen window conceals the island: under
    // load openbox may not have activated the new window yet.
    desktop.activate(player);
    ASSERT_TRUE(eventually([&] { return desktop.activeWindow() == player; }, 20s))
        << "openbox did not bring the player to the front";
    const double fullscreenAt = wallClock();
    desktop.setFullscreen(player, true);
    const auto concealed = nextEvent("conceal");
    ASSERT_TRUE(concealed) << "the island stayed over the fullscreen window";
    EXPECT_EQ((*concealed)["to"], "hidden");
    EXPECT_GE((*concealed)["time"].get<double>() - fullscreenAt, 0.6) << "concealed before the window stayed 0.6 s";

    XDestroyWindow(desktop.client(), player);
    XSync(desktop.client(), False);
    const auto shown = nextEvent("unconceal");
    ASSERT_TRUE(shown) << "the island did not come back after the fullscreen window went";
    EXPECT_EQ((*shown)["to"], "compact");
}

// Korvid's menus and popups as a user sees them, and its other windows.
class KorvidWindowsOnX11 : public KorvidOnX11 {
protected:
    // The override-redirect windows on screen (menus, lists, tooltips), by id.
    std::map<unsigned long, ScreenBox> popups() {
        Display* display = desktop.client();
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        std::map<unsigned long, ScreenBox> shown;
        const auto previous = XSetErrorHandler(ignoreXErrors);
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes a{};
                if (XGetWindowAttributes(display, children[i], &a) && a.override_redirect && a.map_state == IsViewable)
                    shown[children[i]] = ScreenBox{a.x, a.y, a.width, a.height};
            }
        }
        if (children) XFree(children);
        XSync(display, False);
        XSetErrorHandler(previous);
        return shown;
    }

    // The popup that came up since `before` was listed; waits for it.
    std::optional<ScreenBox> newPopup(const std::map<unsigned long, ScreenBox>& before) {
        std::optional<ScreenBox> found;
        eventually(
            [&] {
                for (const auto& [id, shown] : popups())
                    if (!before.count(id) && shown.width > 20 && shown.height > 20) found = shown;
                return found.has_value();
            },
            20s);
        return found;
    }

    // What the screen shows in `area`, as Tesseract reads it.
    std::string readText(const ScreenBox& area) {
        const XScreenCapture shown(desktop.client(), area);
        RasterImage image;
        image.width = area.width;
        image.height = area.height;
        image.bands = 3;
        image.pixels.reserve(std::size_t(area.width) * std::size_t(area.height) * 3);
        for (int y = area.y; y <= area.bottom(); ++y)
            for (int x = area.x; x <= area.right(); ++x) {
                const std::uint32_t p = shown.at(x, y);
                image.pixels.push_back(std::uint8_t(p >> 16));
                image.pixels.push_back(std::uint8_t(p >> 8));
                image.pixels.push_back(std::uint8_t(p));
            }
        return recognizer.recognize(WatchImageSupport::preparedForRecognition(image), {});
    }

    // The colour most of `area` shows, and how many pixels show it.
    std::pair<std::uint32_t, int> commonest(const ScreenBox& area) {
        const XScreenCapture shown(desktop.client(), area);
        std::map<std::uint32_t, int> counts;
        for (int y = area.y; y <= area.bottom(); ++y)
            for (int x = area.x; x <= area.right(); ++x) ++counts[shown.at(x, y)];
        std::pair<std::uint32_t, int> best{0, 0};
        for (const auto& [colour, n] : counts)
            if (n > best.second) best = {colour, n};
        return best;
    }

    // Waits until the popup shows `text` among what it reads, and not as one
    // flat or black box; reports what it saw otherwise.
    void expectShows(const ScreenBox& popup, const std::string& text) {
        std::string read;
        std::pair<std::uint32_t, int> ground;
        const int all = popup.width * popup.height;
        const bool shows = eventually(
            [&] {
                ground = commonest(popup);
                if (ground.second == all || isBlack(ground.first)) return false;
                read = readText(popup);
                return read.find(text) != std::string::npos;
            },
            20s);
        char colour[8];
        std::snprintf(colour, sizeof colour, "%06x", ground.first);
        EXPECT_TRUE(shows) << "a " << popup.width << "x" << popup.height << " popup mostly #" << colour << " ("
                           << ground.second << " of " << all << " pixels) reading \"" << read << "\", not showing \""
                           << text << "\"";
    }

    // Closes the popup with Escape and waits until it has gone.
    void escapePopup(const std::map<unsigned long, ScreenBox>& before) {
        xdotool({"key", "Escape"});
        EXPECT_TRUE(eventually([&] { return popups().size() <= before.size(); }, 20s)) << "Escape left the popup up";
    }

    // The window manager's frame round `client` (the root's child that holds it).
    std::optional<ScreenBox> frameOf(unsigned long client) {
        Display* display = desktop.client();
        Window frame = client;
        for (;;) {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display, frame, &root, &parent, &children, &count)) return std::nullopt;
            if (children) XFree(children);
            if (parent == root) break;
            frame = parent;
        }
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display, frame, &a)) return std::nullopt;
        return ScreenBox{a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width};
    }

    // Whether the window manager lists the window among those it manages.
    bool isManaged(unsigned long client) {
        const auto windows = desktop.managedWindows();
        return windows && std::find(windows->begin(), windows->end(), client) != windows->end();
    }

    // The height of the title bar the window manager drew over `client`.
    int titleBarOf(unsigned long client) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        int top = 0;
        if (XGetWindowProperty(desktop.client(), client, XInternAtom(desktop.client(), "_NET_FRAME_EXTENTS", False), 0,
                               4, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
            data && count == 4 && format == 32)
            top = int(reinterpret_cast<const long*>(data)[2]);
        if (data) XFree(data);
        return top;
    }

    // Clicks the gear in the header of the open island and waits until the
    // settings window is in front: its id.
    std::optional<unsigned long> openSettings(const ScreenBox& island) {
        const auto pin = pinButton(island);
        if (!pin) {
            ADD_FAILURE() << "no pin in the island's header";
            return std::nullopt;
        }
        // The gear is the header's last button, a button and a gap right of the pin.
        clickIsland(pin->first + int(30 * scale), pin->second);
        std::optional<unsigned long> front;
        if (!eventually([&] { return (front = korvidWindowInFront()).has_value(); }, 20s))
            ADD_FAILURE() << "the settings window did not come to the front";
        // Keys go to it once it has the keyboard and the island let Escape go.
        else if (!eventually([&] { return desktop.focusWindow() == *front && !escapeHeld(); }, 20s))
            ADD_FAILURE() << "the settings window did not take the keyboard";
        return front;
    }

    // Where the General page's "Show island on" picker lies in the settings
    // window: the window laid out here, offscreen, as Korvid lays it out.
    std::optional<std::pair<int, int>> displayModePicker() {
        SettingsTestBench bench;
        SettingsWindowController controller;
        SettingsWindowPresenter presenter(controller);
        controller.show(SettingsPage::general);
        QCoreApplication::processEvents();
        SettingsWindow* shown = presenter.window();
        if (!shown || !shown->pageView()) return std::nullopt;
        for (QComboBox* picker : shown->pageView()->findChildren<QComboBox*>())
            if (picker->currentText() == QStringLiteral("Primary display (automatic)")) {
                const QPoint at = picker->mapTo(shown, picker->rect().center());
                return std::make_pair(at.x(), at.y());
            }
        return std::nullopt;
    }

    TesseractTextRecognizer recognizer{"en_US.UTF-8"};
};

// Every context menu of the island's sections, opened as a user does with a
// right click, shows its items, on a desktop without a compositor and with
// one: each is read back from the screen (not a flat or black box, and its
// first item readable).
TEST_F(KorvidWindowsOnX11, EveryMenuShowsItsItemsWithAndWithoutACompositor) {
    REQUIRE_COMPONENT(!recognizer.languages().empty(), "no Tesseract trained data (scripts/setup installs it)");
    JsonUserDefaults(desktop.home() / "config" / "Korvid" / "defaults.json")
        .set("SectionOrder", DefaultsValue::Array{"clipboard", "shelf", "notes", "quick"});
    writeClipboardHistory({"Quarterly report draft", "Lunch with Sam at noon"});
    const fs::path report = desktop.home() / "report.txt";
    std::ofstream(report) << "Quarterly figures\n";
    std::ofstream(support() / "shelf.json") << json::array({{{"id", "00000000-0000-4000-8000-000000000002"},
                                                             {"kind", "file"},
                                                             {"addedAt", wallClock()},
                                                             {"title", "report.txt"},
                                                             {"path", report.string()},
                                                             {"ownedCopy", false}}})
                                                   .dump();
    writeShoppingListNote();
    std::ofstream(support() / "quick.json") << json::array({{{"id", "00000000-0000-4000-8000-000000000003"},
                                                             {"kind", "file"},
                                                             {"title", "report.txt"},
                                                             {"path", report.string()}}})
                                                   .dump();
    // A tray at the bottom right of the screen, for Korvid's icon.
    XEmbedTray tray(desktop.display(), {1880, 1040, 32, 32});
    ASSERT_TRUE(tray.ready()) << "no system tray on the private desktop";
    openUserWindow();
    launch();
    ASSERT_TRUE(eventually(
        [&] {
            tray.pump();
            return tray.icon().has_value();
        },
        20s))
        << "Korvid's icon did not dock in the tray";
    auto island = openPinned();
    ASSERT_TRUE(island);

    // Where to press in a section shown full: the first thing drawn in a
    // part of the island.
    const auto firstMark = [&](const ScreenBox& area) -> std::optional<std::pair<int, int>> {
        std::optional<ScreenBox> mark;
        eventually(
            [&] {
                mark = XScreenCapture(desktop.client(), area).bounds([](std::uint32_t p) { return !isBlack(p); });
                return mark.has_value();
            },
            20s);
        if (!mark) return std::nullopt;
        return std::make_pair(mark->midX(), mark->midY());
    };
    struct Case {
        const char* name;
        int section;  // its button under the island
        std::function<std::optional<std::pair<int, int>>(const ScreenBox& island)> target;
        const char* firstItem;
        int button = 3;
    };
    const Case cases[] = {
        {"a clipboard row", 0,
         [&](const ScreenBox& i) -> std::optional<std::pair<int, int>> {
             // The rows under the header and the search bar: the first light text there.
             const ScreenBox list{i.x + 16, i.y + 64, i.width - 32, i.height - 80};
             std::optional<ScreenBox> text;
             eventually([&] { return (text = XScreenCapture(desktop.client(), list).bounds(isLight)).has_value(); },
                        20s);
             if (!text) return std::nullopt;
             return std::make_pair(text->x + 4, text->y + 4);
         },
         "Paste"},
        {"a shelf tile", 1, [&](const ScreenBox& i) { return shelfTile(i); }, "Open"},
        {"a note's tab", 2,
         [&](const ScreenBox& i) {
             return firstMark({i.x + 6, i.y + 30, i.width / 2 - 6, 22});
         },
         "Export as Markdown"},
        {"a quick tile", 3,
         [&](const ScreenBox& i) {
             return firstMark({i.x + 6, i.y + 52, i.width / 3, i.height - 70});
         },
         "Move Left"},
        // The profile's symbol at the left of the header opens the profile menu on a click.
        {"the profile menu", 3,
         [&](const ScreenBox& i) -> std::optional<std::pair<int, int>> {
             const auto pin = pinButton(i);
             if (!pin) return std::nullopt;
             return firstMark({i.x + 16, pin->second - 10, 40, 20});
         },
         "Default", 1},
    };
    const std::vector<std::string> order{"clipboard", "shelf", "notes", "quick"};
    int shown = 0;  // the island opens on the first section
    for (const bool compositor : {false, true}) {
        SCOPED_TRACE(compositor ? "under xcompmgr -c" : "without a compositor");
        if (compositor) {
            // Korvid started again on a desktop whose compositor already runs.
            ASSERT_TRUE(korvid->signal(SIGTERM) && korvid->reapWithin(20));
            ASSERT_TRUE(desktop.startCompositor(true)) << "xcompmgr -c did not start";
            launch();
            ASSERT_TRUE(eventually(
                [&] {
                    tray.pump();
                    return tray.docked() == 2;
                },
                20s))
                << "Korvid's icon did not dock in the tray again";
            island = openPinned();
            ASSERT_TRUE(island);
            shown = 0;
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Sideways wheel notches in the band at the top page to the section.
            for (int notch = 0; c.section != shown && notch < 20; ++notch) {
                desktop.movePointer(island->midX(), island->y + 12);
                std::this_thread::sleep_for(std::chrono::milliseconds(600));  // a turn of its own
                desktop.click(7);
                const auto settled = nextSettled("full");
                ASSERT_TRUE(settled) << "a notch to the right did not page on";
                island = box(*settled);
                shown = int(std::find(order.begin(), order.end(), (*settled)["section"].get<std::string>()) -
                            order.begin());
            }
            ASSERT_EQ(c.section, shown) << "paging never reached the section";
            const auto at = c.target(*island);
            ASSERT_TRUE(at) << "nothing to press in the section";
            const auto before = popups();
            desktop.movePointer(at->first, at->second);
            desktop.click(c.button);
            const auto menu = newPopup(before);
            ASSERT_TRUE(menu) << "no menu came up";
            expectShows(*menu, c.firstItem);
            escapePopup(before);
        }
        {
            SCOPED_TRACE("the tray icon's menu");
            const ScreenBox icon = *tray.icon();
            const auto before = popups();
            desktop.movePointer(icon.midX(), icon.midY());
            desktop.click(3);
            const auto menu = newPopup(before);
            ASSERT_TRUE(menu) << "the tray icon's menu did not come up";
            expectShows(*menu, "Settings");
            escapePopup(before);
        }
        {
            SCOPED_TRACE("a picker of the settings window");
            const auto picker = displayModePicker();
            ASSERT_TRUE(picker) << "no \"Show island on\" picker on the General page";
            const auto settings = openSettings(*island);
            ASSERT_TRUE(settings);
            Window child = 0;
            int x = 0, y = 0;
            XTranslateCoordinates(desktop.client(), *settings, DefaultRootWindow(desktop.client()), picker->first,
                                  picker->second, &x, &y, &child);
            const auto before = popups();
            desktop.movePointer(x, y);
            desktop.click();
            const auto list = newPopup(before);
            ASSERT_TRUE(list) << "the picker's list did not come up";
            expectShows(*list, "Primary display");
            escapePopup(before);
            xdotool({"key", "Escape"});  // and the window
            ASSERT_TRUE(eventually([&] { return !isViewable(*settings); }, 20s))
                << "Escape left the settings window open; the keyboard was with " << desktop.focusWindow()
                << " (the settings window is " << *settings << ", the island " << islandWindow()
                << "), the probe said:\n"
                << dump();
        }
    }
    for (const json& r : records()) EXPECT_NE(r.value("event", ""), "clickOutside") << "a menu closed the island";
}

// The settings window closes as preference windows on this desktop do, with
// Escape, Ctrl+W and its frame's close button, and none of these is a click
// outside the pinned island, which stays open.
TEST_F(KorvidWindowsOnX11, TheSettingsWindowClosesByEscapeCtrlWOrItsFrameAndThePinnedIslandStays) {
    openUserWindow();
    launch();
    const auto island = openPinned();
    ASSERT_TRUE(island);
    const struct {
        const char* name;
        std::function<void(unsigned long settings)> close;
    } ways[] = {
        {"Escape",
         [&](unsigned long) {
             xdotool({"key", "Escape"});
         }},
        {"Ctrl+W",
         [&](unsigned long) {
             xdotool({"key", "ctrl+w"});
         }},
        {"the frame's close button",
         [&](unsigned long settings) {
             const auto frame = frameOf(settings);
             const int title = titleBarOf(settings);
             ASSERT_TRUE(frame && title > 0) << "the settings window has no frame";
             // The close button is the last one at the right end of the title bar.
             const int x = frame->right() - title / 2, y = frame->y + title / 2;
             glide(x - 40, y + 40, x, y, 4);
             desktop.click();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const auto settings = openSettings(*island);
        ASSERT_TRUE(settings);
        eventsAfter(std::chrono::milliseconds(0));
        way.close(*settings);
        EXPECT_TRUE(eventually([&] { return !isViewable(*settings); }, 20s)) << "the settings window stayed open";
        for (const json& event : eventsAfter(std::chrono::milliseconds(1000)))
            ADD_FAILURE() << "closing the settings window changed the island: " << event.dump();
    }
}

// A tap on the settings window's close button (press and release at once, as
// a touchpad taps) closes the window before Korvid has looked where the press
// went: it is still a press on Korvid's window, never a click outside the
// pinned island, at every text scale (at 150 % the island makes way for the
// window and comes back as it was). Tapped a few times: whether the window
// has gone by the time Korvid looks varies from tap to tap.
TEST_F(KorvidWindowsOnX11, TappingTheSettingsWindowsCloseButtonKeepsTheIslandPinnedAtEveryTextScale) {
    openUserWindow();
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE("at " + std::to_string(dpi) + " dpi");
        ASSERT_NO_FATAL_FAILURE(relaunch(dpi));
        auto island = openPinned();
        ASSERT_TRUE(island);
        for (int tap = 1; tap <= 4; ++tap) {
            SCOPED_TRACE("tap " + std::to_string(tap));
            const auto settings = openSettings(*island);
            ASSERT_TRUE(settings);
            const auto frame = frameOf(*settings);
            const int title = titleBarOf(*settings);
            ASSERT_TRUE(frame && title > 0) << "the settings window has no frame";
            // The close button is the last one at the right end of the title
            // bar; the frame and its title bar are the window manager's, in pixels.
            const int x = frame->right() - title / 2, y = frame->y + title / 2;
            glide(x - 40, y + 40, x, y, 4);
            eventsAfter(std::chrono::milliseconds(0));
            desktop.click();
            EXPECT_TRUE(eventually([&] { return !isViewable(*settings); }, 20s)) << "the settings window stayed open";
            bool closed = false;
            for (const json& event : eventsAfter(std::chrono::milliseconds(1000))) {
                const std::string name = event.value("event", "");
                if (name == "makeWay" || name == "comeBack(\"home\")") continue;
                ADD_FAILURE() << "tapping the close button changed the island: " << event.dump();
                closed = closed || event.value("to", "") == "compact";
            }
            // Pinned again for the next tap.
            if (closed) {
                island = openPinned();
                ASSERT_TRUE(island);
            }
        }
    }
}

// The settings window opened from the gear of the pinned island lies clear of
// the island as it is drawn (the frame the window manager put round the window
// against the island's outline and the section buttons under it): below the
// island where the screen has room for both; where it has none (at 150 %) the
// island closes while the window is on screen, and where even the closed
// island leaves none (at 200 %) the island's window leaves the screen. Escape
// in the window closes the window, and the island is back as it was, pinned
// on its section.
TEST_F(KorvidWindowsOnX11, TheSettingsWindowOpenedFromThePinnedIslandLiesClearOfItAtEveryTextScale) {
    JsonUserDefaults(desktop.home() / "config" / "Korvid" / "defaults.json")
        .set("SectionOrder", DefaultsValue::Array{"home", "notes", "timer"});
    writeShoppingListNote();
    openUserWindow();
    enum class Way { below, closes, leavesScreen };
    struct Case {
        int dpi;
        const char* section;
        Way way;
    };
    const Case cases[] = {
        {96, "home", Way::below},    {96, "notes", Way::below},         {144, "home", Way::closes},
        {144, "notes", Way::closes}, {192, "notes", Way::leavesScreen},
    };
    int dpi = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " at " + std::to_string(c.dpi) + " dpi");
        if (c.dpi != dpi) {
            ASSERT_NO_FATAL_FAILURE(relaunch(c.dpi));
            dpi = c.dpi;
        }
        auto island = openPinned();
        ASSERT_TRUE(island);
        std::string shown;
        for (const json& r : records()) shown = r.value("section", shown);
        if (shown != c.section) {
            // A wheel notch to the right in the band at the top of the island: the next section.
            desktop.movePointer(island->midX(), island->y + int(12 * scale));
            desktop.click(7);
            ASSERT_TRUE(nextEvent("pageNext"));
            const auto settled = nextSettled("full");
            ASSERT_TRUE(settled);
            ASSERT_EQ((*settled)["section"], c.section);
            island = box(*settled);
        }
        std::optional<int> islandBottom;
        if (c.way == Way::below) {
            // The lowest point of the island as drawn: the section buttons under it.
            const auto button = firstButtonUnder(*island);
            ASSERT_TRUE(button) << "no section buttons under the island";
            islandBottom = button->second + int(12 * scale);
        }
        const unsigned long panel = islandWindow();
        ASSERT_NE(panel, 0u) << "no island window";

        const auto settings = openSettings(*island);
        ASSERT_TRUE(settings);
        const auto frame = frameOf(*settings);
        ASSERT_TRUE(frame) << "the settings window has no frame";
        EXPECT_GE(frame->y, 0);
        EXPECT_LE(frame->bottom(), kScreenHeight - 1) << "the settings window reaches below the screen";
        switch (c.way) {
        case Way::below:
            EXPECT_GT(frame->y, *islandBottom) << "the settings window at " << frame->y << " lies under the island, "
                                               << island->y << " to " << *islandBottom;
            break;
        case Way::closes: {
            ASSERT_TRUE(nextEvent("makeWay")) << "the island did not make way; the probe said:\n" << dump();
            const auto closed = nextSettled("compact");
            ASSERT_TRUE(closed);
            EXPECT_EQ((*closed)["pinned"], false);
            EXPECT_GT(frame->y, box(*closed).bottom()) << "the settings window lies under the closed island";
            break;
        }
        case Way::leavesScreen:
            EXPECT_TRUE(eventually([&] { return !isViewable(panel); }, 20s))
                << "the island stayed on screen over the settings window";
            break;
        }
        if (c.way != Way::closes) {
            for (const json& event : eventsAfter(std::chrono::milliseconds(1000)))
                ADD_FAILURE() << "the island changed: " << event.dump();
        }

        xdotool({"key", "Escape"});
        ASSERT_TRUE(eventually([&] { return !isViewable(*settings); }, 20s)) << "Escape left the settings window open";
        if (c.way == Way::closes) {
            const auto back = nextEvent("comeBack(\"" + std::string(c.section) + "\")");
            ASSERT_TRUE(back) << "the island did not come back; the probe said:\n" << dump();
            const auto settled = nextSettled("full");
            ASSERT_TRUE(settled);
            EXPECT_EQ((*settled)["pinned"], true);
            EXPECT_EQ((*settled)["section"], c.section);
        }
        EXPECT_TRUE(eventually([&] { return isViewable(panel); }, 20s)) << "the island did not come back on screen";
        // Pinned as it was: Escape is the island's again, and closes it.
        ASSERT_TRUE(eventually([&] { return escapeHeld(); }, 20s)) << "the island did not take Escape back";
        xdotool({"key", "Escape"});
        const auto escaped = nextEvent("escape");
        ASSERT_TRUE(escaped) << "the island was not pinned open";
        EXPECT_EQ((*escaped)["from"], "full");
        EXPECT_EQ((*escaped)["section"], c.section);
        desktop.movePointer(pill.midX(), 700);
        ASSERT_TRUE(nextSettled("compact"));
    }
}

// A click on another application where a window of Korvid's was a moment
// before is a click outside the pinned island, which closes, at every text
// scale: the window went before the press.
TEST_F(KorvidWindowsOnX11, AClickOnAnotherApplicationWhereTheSettingsWindowJustWasClosesThePinnedIsland) {
    openUserWindow();
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE("at " + std::to_string(dpi) + " dpi");
        ASSERT_NO_FATAL_FAILURE(relaunch(dpi));
        const auto island = openPinned();
        ASSERT_TRUE(island);
        const auto settings = openSettings(*island);
        ASSERT_TRUE(settings);
        const auto frame = frameOf(*settings);
        const int title = titleBarOf(*settings);
        ASSERT_TRUE(frame && title > 0) << "the settings window has no frame";
        // Inside where the window was, near its top left, on the user's window below.
        const int x = frame->x + 20, y = frame->y + title + 20;
        ASSERT_FALSE(x >= island->x && x <= island->right() && y <= island->bottom())
            << "the settings window lay under the island";
        desktop.movePointer(x, y);
        xdotool({"key", "Escape"});
        // Gone as the window manager sees it: Korvid has done all it does to hide it.
        ASSERT_TRUE(eventually([&] { return !isViewable(*settings) && !isManaged(*settings); }, 20s))
            << "Escape left the settings window open";
        desktop.click();
        const auto closed = nextEvent("clickOutside");
        EXPECT_TRUE(closed) << "a click on the user's window where the settings window was did not close the island";
        if (closed) {
            EXPECT_EQ((*closed)["to"], "compact");
        }
    }
}

// The user types the support folder's lock file as the name of the notes'
// export and confirms it: Korvid says that it keeps its own data there, the
// dialog stays for another choice, and the lock file stays as it was, so that
// a second start on the same folder still hands over to the Korvid that runs.
TEST_F(KorvidWindowsOnX11, TheSaveDialogRefusesKorvidsLockFileAndASecondStartStillHandsOver) {
    REQUIRE_COMPONENT(!recognizer.languages().empty(), "no Tesseract trained data (scripts/setup installs it)");
    JsonUserDefaults(desktop.home() / "config" / "Korvid" / "defaults.json")
        .set("SectionOrder", DefaultsValue::Array{"notes", "timer"});
    writeShoppingListNote();
    openUserWindow();
    launch();
    const fs::path lock = support() / "Korvid.lock";
    const auto lockFile = [&] {
        struct stat status {};
        std::ifstream in(lock, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return std::make_pair(::stat(lock.c_str(), &status) == 0 ? status.st_ino : 0, bytes);
    };
    const auto before = lockFile();
    ASSERT_NE(before.first, 0u) << "no lock file in the support folder";

    const auto island = openPinned();
    ASSERT_TRUE(island);
    const auto exportButton = notesExportButton(*island);
    ASSERT_TRUE(exportButton) << "no buttons above the note";
    clickIsland(exportButton->first, exportButton->second);
    std::optional<unsigned long> dialog;
    ASSERT_TRUE(eventually([&] { return (dialog = korvidWindowInFront()).has_value(); }, 20s))
        << "the save dialog did not come to the front";
    ASSERT_TRUE(eventually([&] { return desktop.focusWindow() == *dialog; }, 20s))
        << "the save dialog did not take the keyboard";

    // The file name field has the keyboard, with the proposed name in it.
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "--delay", "5", lock.string()});
    xdotool({"key", "Return"});
    std::optional<unsigned long> message;
    ASSERT_TRUE(eventually(
        [&] {
            message = korvidWindowInFront();
            return message && *message != *dialog;
        },
        20s))
        << "no message of Korvid's came in front of the save dialog";
    Display* display = desktop.client();
    XWindowAttributes shown{};
    Window child = 0;
    int x = 0, y = 0;
    ASSERT_TRUE(XGetWindowAttributes(display, *message, &shown) &&
                XTranslateCoordinates(display, *message, DefaultRootWindow(display), 0, 0, &x, &y, &child));
    std::string read;
    EXPECT_TRUE(eventually(
        [&] {
            read = readText({x, y, shown.width, shown.height});
            return read.find("Korvid keeps its own data there") != std::string::npos;
        },
        20s))
        << "the message in front reads \"" << read << "\"";

    // The message goes with Escape and leaves the dialog open; the dialog goes with the next.
    xdotool({"key", "Escape"});
    ASSERT_TRUE(eventually([&] { return !isViewable(*message); }, 20s)) << "Escape did not close the message";
    ASSERT_TRUE(eventually([&] { return korvidWindowInFront() == dialog; }, 20s))
        << "the save dialog did not stay for another choice";
    xdotool({"key", "Escape"});
    ASSERT_TRUE(eventually([&] { return !isViewable(*dialog); }, 20s)) << "Escape did not close the save dialog";
    EXPECT_EQ(lockFile(), before) << "the lock file was replaced";

    // A second start on the same support folder finds the Korvid that runs and hands over.
    std::error_code error;
    const auto second = ChildProcess::spawn(korvidOptions(desktop.home() / "second-probe.jsonl"), error);
    ASSERT_TRUE(second) << error.message();
    const std::optional<int32_t> status = second->reapWithin(60);
    EXPECT_EQ(status, std::optional<int32_t>(0)) << "the second start did not hand over and end";
    EXPECT_EQ(islandCount(), 1);
}

}  // namespace
