// The EWMH window list against a private Xvfb server with openbox managing
// the windows; positions are checked against xwininfo.

#include "Platform/Linux/X11WindowList.h"

#include "Platform/Linux/ChildProcess.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/XvfbServer.h"
#include "tests/TestComponents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <thread>
#include <unistd.h>

// Last: Xlib's macros clash with other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs `program` with `arguments` and returns its standard output.
std::string output(const fs::path& program, std::vector<std::string> arguments,
                   std::map<std::string, std::string> env) {
    ChildProcessOptions options;
    options.executable = program;
    options.arguments = std::move(arguments);
    options.environment = std::move(env);
    options.output = ChildProcessOptions::Stream::pipe;
    std::error_code error;
    auto child = ChildProcess::spawn(options, error);
    if (!child) return {};
    std::string text;
    char buffer[4096];
    for (;;) {  // the pipe does not block
        pollfd p{child->output().get(), POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0) break;
        const ssize_t n = ::read(child->output().get(), buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    child->reap();
    return text;
}

class X11WindowListTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_COMPONENT(server_.running(), "no private X server: " + server_.failure());
        const auto openbox = TestComponents::findProgram("openbox");
        xwininfo_ = TestComponents::findProgram("xwininfo");
        REQUIRE_COMPONENT(openbox && xwininfo_, "needs openbox and xwininfo (scripts/setup installs them)");
        home_ = fs::temp_directory_path() / ("korvid-wm-" + std::to_string(::getpid()));
        fs::create_directories(home_);

        client_ = XOpenDisplay(server_.display().c_str());
        ASSERT_NE(client_, nullptr);
        ChildProcessOptions options;
        options.executable = *openbox;
        options.arguments = {"--sm-disable"};
        options.environment = {{"DISPLAY", server_.display()},
                               {"HOME", home_.string()},
                               {"XDG_CONFIG_HOME", (home_ / "config").string()},
                               {"XDG_CACHE_HOME", (home_ / "cache").string()}};
        std::error_code error;
        wm_ = ChildProcess::spawn(options, error);
        ASSERT_TRUE(wm_) << error.message();
        // openbox drops map requests made while it is still starting up: a
        // probe window is mapped until the window manager shows one.
        ASSERT_TRUE(eventually(
            [&] {
                Window probe = XCreateSimpleWindow(client_, DefaultRootWindow(client_), 0, 0, 10, 10, 0, 0, 0);
                XMapWindow(client_, probe);
                XSync(client_, False);
                const bool shown = eventually(
                    [&] {
                        XWindowAttributes attributes;
                        return XGetWindowAttributes(client_, probe, &attributes) && attributes.map_state == IsViewable;
                    },
                    1s);
                XDestroyWindow(client_, probe);
                XSync(client_, False);
                return shown;
            },
            20s))
            << "openbox did not start";
    }

    void TearDown() override {
        if (client_) XCloseDisplay(client_);
        wm_.reset();
        if (!home_.empty()) fs::remove_all(home_);
    }

    Window makeWindow(int width, int height, int32_t pid, const char* type) {
        Window w = XCreateSimpleWindow(client_, DefaultRootWindow(client_), 0, 0, width, height, 0, 0, 0);
        XSizeHints hints{};
        hints.flags = PMinSize | PMaxSize;  // keeps openbox from resizing it
        hints.min_width = hints.max_width = width;
        hints.min_height = hints.max_height = height;
        XSetWMNormalHints(client_, w, &hints);
        const long pidValue = pid;
        XChangeProperty(client_, w, XInternAtom(client_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pidValue), 1);
        if (type) {
            const long typeAtom = static_cast<long>(XInternAtom(client_, type, False));
            XChangeProperty(client_, w, XInternAtom(client_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(&typeAtom), 1);
        }
        XMapWindow(client_, w);
        XSync(client_, False);
        return w;
    }

    // The absolute position of `w` as xwininfo reports it.
    Point xwininfoPosition(Window w) {
        const std::string text = output(*xwininfo_, {"-id", std::to_string(w)}, {{"DISPLAY", server_.display()}});
        auto number = [&](const std::string& label) {
            const auto at = text.find(label);
            return at == std::string::npos ? -1.0 : std::strtod(text.c_str() + at + label.size(), nullptr);
        };
        return {number("Absolute upper-left X:"), number("Absolute upper-left Y:")};
    }

    static std::string describe(const std::optional<std::vector<WindowSample>>& list) {
        if (!list) return "no list";
        std::string text;
        for (const auto& s : *list)
            text += std::to_string(s.id) + " pid " + std::to_string(s.ownerPID) + " layer " + std::to_string(s.layer) +
                    "; ";
        return text;
    }

    static const WindowSample* find(const std::vector<WindowSample>& list, Window w) {
        for (const auto& s : list)
            if (s.id == w) return &s;
        return nullptr;
    }

    XvfbServer server_;
    std::optional<fs::path> xwininfo_;
    fs::path home_;
    Display* client_ = nullptr;
    std::unique_ptr<ChildProcess> wm_;
};

TEST_F(X11WindowListTest, ListsOnScreenWindowsFrontmostFirstWithLayersAndRootBounds) {
    const Window normal = makeWindow(800, 600, 4242, "_NET_WM_WINDOW_TYPE_NORMAL");
    const Window untyped = makeWindow(400, 300, 4243, nullptr);
    const Window utility = makeWindow(200, 100, 4244, "_NET_WM_WINDOW_TYPE_UTILITY");
    const Window desktop = makeWindow(1280, 800, 4245, "_NET_WM_WINDOW_TYPE_DESKTOP");
    const Window minimised = makeWindow(300, 200, 4246, nullptr);
    X11WindowList list(server_.display());
    ASSERT_TRUE(eventually(
        [&] {
            auto windows = list.windows();
            return windows && find(*windows, normal) && find(*windows, untyped) && find(*windows, utility) &&
                   find(*windows, minimised);
        },
        20s))
        << "openbox did not list the windows: " << describe(list.windows());
    XIconifyWindow(client_, minimised, DefaultScreen(client_));
    XSync(client_, False);

    std::vector<WindowSample> windows;
    ASSERT_TRUE(eventually(
        [&] {
            windows = list.windows().value_or(std::vector<WindowSample>{});
            return find(windows, normal) && !find(windows, minimised);
        },
        20s))
        << "a minimised window is not on screen";
    EXPECT_FALSE(find(windows, desktop)) << "desktop elements are left out";

    const struct {
        Window window;
        int32_t pid;
        int64_t layer;
        Size size;
    } expected[] = {{normal, 4242, WindowList::kNormalLayer, {800, 600}},
                    {untyped, 4243, WindowList::kNormalLayer, {400, 300}},
                    {utility, 4244, WindowList::kFloatingLayer, {200, 100}}};
    for (const auto& e : expected) {
        const WindowSample* sample = find(windows, e.window);
        ASSERT_TRUE(sample) << e.pid;
        EXPECT_EQ(sample->ownerPID, e.pid);
        EXPECT_EQ(sample->layer, e.layer) << e.pid;
        EXPECT_EQ(sample->bounds.size, e.size) << e.pid;
        EXPECT_EQ(sample->bounds.origin, xwininfoPosition(e.window)) << e.pid;
    }
    EXPECT_GT(find(windows, normal)->bounds.origin.y, 0) << "inside openbox's frame, below its title bar";
    EXPECT_LT(find(windows, untyped) - windows.data(), find(windows, normal) - windows.data())
        << "the later window is in front";
}

TEST_F(X11WindowListTest, AllWindowsNamesEachWindowAndListsOffScreenOnesToo) {
    const Window named = makeWindow(300, 200, 5001, nullptr);
    auto setText = [&](Window w, const char* property, const char* type, const std::string& text) {
        XChangeProperty(client_, w, XInternAtom(client_, property, False), XInternAtom(client_, type, False), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
    };
    setText(named, "_NET_WM_NAME", "UTF8_STRING", "B\xC3\xBCro \xE2\x80\x93 Notes");
    setText(named, "WM_NAME", "STRING", "ignored");
    setText(named, "_GTK_APPLICATION_ID", "UTF8_STRING", "org.example.Notes");
    XClassHint hint{const_cast<char*>("notes-server"), const_cast<char*>("Notes")};
    XSetClassHint(client_, named, &hint);
    const Window latin1 = makeWindow(200, 100, 5002, nullptr);
    setText(latin1, "WM_NAME", "STRING", "Caf\xE9");  // ICCCM STRING is Latin-1
    setText(latin1, "_KDE_NET_WM_DESKTOP_FILE", "UTF8_STRING", "org.kde.cafe");
    const Window minimised = makeWindow(200, 100, 5003, nullptr);
    // A process id is this computer's only when the window's client runs here.
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    setText(named, "WM_CLIENT_MACHINE", "STRING", host);
    setText(latin1, "WM_CLIENT_MACHINE", "STRING", "another-computer.example.org");
    XSync(client_, False);
    X11WindowList list(server_.display());
    auto all = [&] { return list.allWindows().value_or(std::vector<WindowInfo>{}); };
    auto info = [](const std::vector<WindowInfo>& windows, Window w) -> const WindowInfo* {
        for (const auto& i : windows)
            if (i.sample.id == w) return &i;
        return nullptr;
    };
    // openbox lists a window as soon as it manages it, before it maps its
    // frame: until then the window is off screen for a reason of its own.
    auto shown = [&](const std::vector<WindowInfo>& windows, Window w) {
        const WindowInfo* i = info(windows, w);
        return i && i->onScreen;
    };
    ASSERT_TRUE(eventually(
        [&] {
            auto windows = all();
            return shown(windows, named) && shown(windows, latin1) && shown(windows, minimised);
        },
        20s))
        << "openbox did not show the windows";
    XIconifyWindow(client_, minimised, DefaultScreen(client_));
    XSync(client_, False);

    std::vector<WindowInfo> windows;
    ASSERT_TRUE(eventually(
        [&] {
            windows = all();
            return info(windows, minimised) && !info(windows, minimised)->onScreen;
        },
        20s))
        << "a minimised window is listed, off screen";
    EXPECT_FALSE(find(list.windows().value_or(std::vector<WindowSample>{}), minimised))
        << "windows() lists only on-screen ones";

    const WindowInfo* n = info(windows, named);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->title, "B\xC3\xBCro \xE2\x80\x93 Notes") << "_NET_WM_NAME wins over WM_NAME";
    EXPECT_EQ(n->windowInstance, "notes-server");
    EXPECT_EQ(n->windowClass, "Notes");
    EXPECT_EQ(n->gtkApplicationID, "org.example.Notes");
    EXPECT_EQ(n->sample.ownerPID, 5001);
    EXPECT_EQ(n->sample.bounds.size, (Size{300, 200}));
    EXPECT_TRUE(n->onScreen);
    const WindowInfo* l = info(windows, latin1);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->title, "Caf\xC3\xA9") << "WM_NAME converted from Latin-1";
    EXPECT_EQ(l->kdeDesktopFile, "org.kde.cafe");
    EXPECT_EQ(l->windowClass, "");
    EXPECT_EQ(l->sample.ownerPID, 0) << "the process of a client on another computer is none of ours";
    EXPECT_EQ(info(windows, minimised)->sample.ownerPID, 5003) << "no machine named: the process id stands";

    // Another desktop is off screen too (openbox starts with four).
    XEvent move{};
    move.xclient.type = ClientMessage;
    move.xclient.window = named;
    move.xclient.message_type = XInternAtom(client_, "_NET_WM_DESKTOP", False);
    move.xclient.format = 32;
    move.xclient.data.l[0] = 1;
    move.xclient.data.l[1] = 2;  // from a pager
    XSendEvent(client_, DefaultRootWindow(client_), False, SubstructureRedirectMask | SubstructureNotifyMask, &move);
    XSync(client_, False);
    EXPECT_TRUE(eventually(
        [&] {
            auto now = all();
            const WindowInfo* moved = info(now, named);
            return moved && !moved->onScreen;
        },
        20s))
        << "a window on another desktop is off screen";
}

TEST(X11WindowListUnavailable, NoWindowManagerOrNoDisplayMeansNoList) {
    XvfbServer bare;
    REQUIRE_COMPONENT(bare.running(), "no private X server: " + bare.failure());
    EXPECT_EQ(X11WindowList(bare.display()).windows(), std::nullopt) << "no window manager keeps a client list";
    EXPECT_EQ(X11WindowList("unix:/nonexistent-korvid-display").windows(), std::nullopt);
}

}  // namespace
