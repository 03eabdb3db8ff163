// The island window under a real window manager: a private Xvfb with openbox,
// the IslandPreview program showing the compact island, and a plain X window
// of this test under it that records the clicks it gets.

#include "Platform/Linux/ChildProcess.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/XvfbServer.h"
#include "tests/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) clash with other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;
// Bounds on waiting for something that should happen; they measure nothing.
constexpr auto kDeadline = std::chrono::seconds(20);

std::optional<std::filesystem::path> findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

// Reads whole lines from a child's output, waiting up to a deadline.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}

    std::optional<std::string> next(Clock::time_point deadline) {
        for (;;) {
            if (const size_t end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char chunk[1024];
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    // Skips lines until one starts with `prefix`.
    std::optional<std::string> until(const std::string& prefix, Clock::time_point deadline) {
        while (auto line = next(deadline))
            if (line->rfind(prefix, 0) == 0) return line;
        return std::nullopt;
    }

private:
    int fd_;
    std::string buffer_;
};

class IslandPanelOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.running()) return unavailable("no private X server: " + server.failure());
        for (const char* tool : {"openbox", "xprop", "xdotool"})
            if (!findProgram(tool)) return unavailable(std::string(tool) + " is not installed");

        // openbox keeps its cache and settings in a folder of its own.
        home = std::filesystem::temp_directory_path() / ("korvid-island-x11-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        display = XOpenDisplay(server.display().c_str());
        ASSERT_NE(display, nullptr);
        // Mapped before the window manager starts, which takes it over at
        // start-up; once it lists the window, it handles requests.
        openTargetWindow();
        windowManager = run(*findProgram("openbox"), {}, false);
        ASSERT_TRUE(windowManager);
        ASSERT_TRUE(eventually([&] { return isManaged(target); }, kDeadline)) << "openbox did not start";

        const std::filesystem::path preview = std::filesystem::path(TestPaths::bin()) / "IslandPreview";
        island = run(preview, {}, true);
        ASSERT_TRUE(island);
        LineReader reader(island->output().get());
        const auto deadline = Clock::now() + kDeadline;
        const auto ready = reader.until("ready ", deadline);
        ASSERT_TRUE(ready) << "IslandPreview did not show the island";
        islandWindow = std::stoul(ready->substr(6));
        ASSERT_TRUE(eventually([&] { return isManaged(islandWindow); }, kDeadline))
            << "openbox did not take the island over";
    }

    void TearDown() override {
        island.reset();  // closes its input: the preview quits
        if (display) XCloseDisplay(display);
        windowManager.reset();
        if (!home.empty()) std::filesystem::remove_all(home);
    }

    void unavailable(const std::string& reason) {
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true")
            FAIL() << reason;
        else
            GTEST_SKIP() << reason;
    }

    std::unique_ptr<ChildProcess> run(const std::filesystem::path& program, std::vector<std::string> arguments,
                                      bool pipes) {
        ChildProcessOptions options;
        options.executable = program;
        options.arguments = std::move(arguments);
        options.environment = {{"DISPLAY", server.display()},
                               {"QT_QPA_PLATFORM", "xcb"},
                               {"HOME", home.string()},
                               {"XDG_CONFIG_HOME", (home / "config").string()},
                               {"XDG_CACHE_HOME", (home / "cache").string()}};
        if (pipes) options.input = options.output = ChildProcessOptions::Stream::pipe;
        std::error_code error;
        auto child = ChildProcess::spawn(options, error);
        EXPECT_TRUE(child) << program << ": " << error.message();
        return child;
    }

    // Output of a tool run to its end.
    std::string outputOf(const std::string& tool, std::vector<std::string> arguments) {
        auto child = run(*findProgram(tool), std::move(arguments), true);
        if (!child) return {};
        child->input().reset();
        LineReader reader(child->output().get());
        std::string text;
        const auto deadline = Clock::now() + kDeadline;
        while (auto line = reader.next(deadline)) text += *line + "\n";
        child->reap();
        return text;
    }

    void click(int x, int y) { outputOf("xdotool", {"mousemove", std::to_string(x), std::to_string(y), "click", "1"}); }

    unsigned long windowProperty(Window window, const char* name) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        unsigned long value = 0;
        if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            data && count == 1 && format == 32)
            value = *reinterpret_cast<unsigned long*>(data) & 0xFFFFFFFFul;  // 32-bit items arrive as longs
        if (data) XFree(data);
        return value;
    }

    // Whether the window manager lists the window among its clients.
    bool isManaged(Window window) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_CLIENT_LIST", False), 0,
                               1024, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
            data && format == 32) {
            const auto* windows = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < count; ++i) found = found || windows[i] == window;
        }
        if (data) XFree(data);
        return found;
    }

    // A normal window under the island, covering the top of the screen.
    void openTargetWindow() {
        const int screen = DefaultScreen(display);
        target = XCreateSimpleWindow(display, DefaultRootWindow(display), 40, 0, 1200, 600, 0,
                                     BlackPixel(display, screen), WhitePixel(display, screen));
        XSizeHints hints{};
        hints.flags = USPosition | USSize;
        hints.x = 40;
        hints.width = 1200;
        hints.height = 600;
        XSetWMNormalHints(display, target, &hints);
        XSelectInput(display, target, ButtonPressMask | StructureNotifyMask);
        XMapWindow(display, target);
        XFlush(display);
        ASSERT_TRUE(nextEvent([](const XEvent& e) { return e.type == MapNotify; })) << "the test window was not mapped";
    }

    // The next event of the test window that matches, within the deadline.
    std::optional<XEvent> nextEvent(const std::function<bool(const XEvent&)>& matches) {
        const auto deadline = Clock::now() + kDeadline;
        while (Clock::now() < deadline) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (matches(event)) return event;
            }
            pollfd p{ConnectionNumber(display), POLLIN, 0};
            ::poll(&p, 1, 50);
        }
        return std::nullopt;
    }

    std::optional<XButtonEvent> nextPress() {
        const auto event = nextEvent([](const XEvent& e) { return e.type == ButtonPress; });
        if (!event) return std::nullopt;
        return event->xbutton;
    }

    XvfbServer server;
    std::filesystem::path home;
    std::unique_ptr<ChildProcess> windowManager;
    std::unique_ptr<ChildProcess> island;
    Display* display = nullptr;
    Window target = 0;
    Window islandWindow = 0;
};

// On the 1280 × 800 screen the compact pill is 160 × 20, centred, 3 below the top;
// the island's window spans 724 × 363 from the top edge.

TEST_F(IslandPanelOnX11, floatsAboveOnEveryWorkspace) {
    // The window manager may write the states in more than one step.
    std::string states;
    EXPECT_TRUE(eventually(
        [&] {
            states = outputOf("xprop", {"-id", std::to_string(islandWindow), "_NET_WM_STATE"});
            return states.find("_NET_WM_STATE_ABOVE") != std::string::npos &&
                   states.find("_NET_WM_STATE_STICKY") != std::string::npos;
        },
        kDeadline))
        << states;
    EXPECT_EQ(windowProperty(islandWindow, "_NET_WM_DESKTOP"), 0xFFFFFFFFul);
}

TEST_F(IslandPanelOnX11, clicksOutsideTheOutlineReachTheWindowBelow) {
    // Inside the island's window but below the pill.
    click(640, 200);
    auto press = nextPress();
    ASSERT_TRUE(press) << "a click outside the outline did not reach the window below";
    EXPECT_EQ(press->x_root, 640);
    EXPECT_EQ(press->y_root, 200);

    // On the pill; then a sentinel click elsewhere, which must be the next one to arrive.
    click(640, 13);
    click(300, 400);
    press = nextPress();
    ASSERT_TRUE(press);
    EXPECT_EQ(press->x_root, 300) << "a click on the island reached the window below";
    EXPECT_EQ(press->y_root, 400);

    // The island never took the focus.
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    EXPECT_NE(focus, islandWindow);
    EXPECT_NE(windowProperty(DefaultRootWindow(display), "_NET_ACTIVE_WINDOW"), islandWindow);
}

}  // namespace
