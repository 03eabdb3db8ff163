// The frontmost application, desktop signals and the pointer on a private
// Xvfb server with openbox.

#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/X11DesktopActivity.h"
#include "Platform/Linux/X11Pointer.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/OpenboxDesktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

namespace {

using namespace std::chrono_literals;

#define REQUIRE_DESKTOP(desktop)                                                                              \
    do {                                                                                                      \
        if (!(desktop).ready()) {                                                                             \
            if (std::getenv("CI") && std::string(std::getenv("CI")) == "true") FAIL() << (desktop).failure(); \
            GTEST_SKIP() << (desktop).failure();                                                              \
        }                                                                                                     \
    } while (0)

class X11DesktopActivityTests : public ::testing::Test {
protected:
    void activate(Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(desktop.client(), "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        XSendEvent(desktop.client(), DefaultRootWindow(desktop.client()), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(desktop.client(), False);
    }

    Window activeWindow() {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, rest = 0;
        unsigned char* data = nullptr;
        Window active = None;
        if (XGetWindowProperty(desktop.client(), DefaultRootWindow(desktop.client()),
                               XInternAtom(desktop.client(), "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW,
                               &type, &format, &count, &rest, &data) == Success &&
            count == 1)
            active = reinterpret_cast<unsigned long*>(data)[0];
        if (data) XFree(data);
        return active;
    }

    // How many windows _NET_CLIENT_LIST names (-1 when it is not set).
    long managedWindows() {
        const auto windows = desktop.managedWindows();
        return windows ? static_cast<long>(windows->size()) : -1;
    }

    OpenboxDesktop desktop;
    VirtualMainQueue queue;
};

TEST_F(X11DesktopActivityTests, TheFrontmostApplicationSkipsOurOwnWindowsAndGetsTheFocusBack) {
    REQUIRE_DESKTOP(desktop);
    X11DesktopActivity activity([this](std::function<void()> work) { queue.post(std::move(work)); },
                                desktop.display().c_str());
    ASSERT_TRUE(activity.isAvailable());
    int activations = 0;
    Cancellable watch = activity.applicationActivated().sink([&](std::monostate) { ++activations; });

    // A first application, which the watcher may also find as the state it
    // starts from; the switch to the next one is what must be signalled.
    const Window other = desktop.makeWindow(300, 200, 2222, "other");
    activate(other);
    ASSERT_TRUE(eventually([&] { return activeWindow() == other; }, 20s));
    ASSERT_TRUE(queue.runUntil([&] { return activity.frontmostPID() == 2222; }, 20));
    const int before = activations;

    const Window player = desktop.makeWindow(300, 200, 1111, "player");
    activate(player);
    ASSERT_TRUE(eventually([&] { return activeWindow() == player; }, 20s)) << activeWindow() << " " << player;
    ASSERT_TRUE(queue.runUntil([&] { return activity.frontmostPID() == 1111 && activations > before; }, 20))
        << "frontmost " << activity.frontmostPID().value_or(-1) << ", activations " << activations - before;

    const Window ours = desktop.makeWindow(300, 200, static_cast<std::int32_t>(::getpid()), "ours");
    activate(ours);
    ASSERT_TRUE(eventually([&] { return activeWindow() == ours; }, 20s));
    queue.runUntil([] { return false; }, 0.2);
    EXPECT_EQ(activity.frontmostPID(), 1111) << "our window does not count";

    EXPECT_TRUE(activity.activateFrontmost());
    EXPECT_TRUE(eventually([&] { return activeWindow() == player; }, 20s));
}

// A window may be gone by the time its activation is read: a dialog of ours
// closed at once after it came to the front, before the window manager named
// the next window. Nothing can be read of it, not even whose it is, and it
// changes nothing (were it taken for another application, the island would
// let go of Escape as if the user had switched to one).
TEST_F(X11DesktopActivityTests, AnActiveWindowThatIsGoneByTheTimeItIsReadLeavesTheApplicationInFront) {
    REQUIRE_DESKTOP(desktop);
    X11DesktopActivity activity([this](std::function<void()> work) { queue.post(std::move(work)); },
                                desktop.display().c_str());
    ASSERT_TRUE(activity.isAvailable());
    int activations = 0;
    Cancellable watch = activity.applicationActivated().sink([&](std::monostate) { ++activations; });
    const Window player = desktop.makeWindow(300, 200, 1111, "player");
    activate(player);
    ASSERT_TRUE(queue.runUntil([&] { return activity.frontmostPID() == 1111; }, 20));

    // The window manager names a window that has already gone.
    Display* client = desktop.client();
    const Window gone = XCreateSimpleWindow(client, DefaultRootWindow(client), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(client, gone);
    const long named = static_cast<long>(gone);
    const int before = activations;
    XChangeProperty(client, DefaultRootWindow(client), XInternAtom(client, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&named), 1);
    XSync(client, False);
    ASSERT_TRUE(queue.runUntil([&] { return activations > before; }, 20)) << "the change was not seen";
    EXPECT_EQ(activity.frontmostPID(), 1111);
    ASSERT_TRUE(activity.frontmostWindow());
    EXPECT_EQ(activity.frontmostWindow()->pid, 1111);
}

TEST_F(X11DesktopActivityTests, ADesktopSwitchIsSignalled) {
    REQUIRE_DESKTOP(desktop);
    X11DesktopActivity activity([this](std::function<void()> work) { queue.post(std::move(work)); },
                                desktop.display().c_str());
    int switches = 0;
    Cancellable watch = activity.activeSpaceChanged().sink([&](std::monostate) { ++switches; });
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = DefaultRootWindow(desktop.client());
    event.xclient.message_type = XInternAtom(desktop.client(), "_NET_CURRENT_DESKTOP", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;
    XSendEvent(desktop.client(), DefaultRootWindow(desktop.client()), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(desktop.client(), False);
    EXPECT_TRUE(queue.runUntil([&] { return switches > 0; }, 20));
}

TEST_F(X11DesktopActivityTests, AWindowOpeningOrClosingIsSignalled) {
    REQUIRE_DESKTOP(desktop);
    X11DesktopActivity activity([this](std::function<void()> work) { queue.post(std::move(work)); },
                                desktop.display().c_str());
    ASSERT_TRUE(activity.isAvailable());
    int changes = 0;
    Cancellable watch = activity.windowsChanged().sink([&](std::monostate) { ++changes; });
    const Window opened = desktop.makeWindow(200, 100, 3333, "opened");
    ASSERT_TRUE(queue.runUntil([&] { return changes > 0; }, 20))
        << "opening; the window manager lists " << managedWindows() << " windows";
    const int before = changes;
    XDestroyWindow(desktop.client(), opened);
    XSync(desktop.client(), False);
    EXPECT_TRUE(queue.runUntil([&] { return changes > before; }, 20))
        << "closing; the window manager lists " << managedWindows() << " windows";
}

TEST_F(X11DesktopActivityTests, ThePointerIsReadFromTheServerInPoints) {
    REQUIRE_DESKTOP(desktop);
    X11Pointer pointer(2, desktop.display().c_str());
    Display* client = desktop.client();
    XWarpPointer(client, None, DefaultRootWindow(client), 0, 0, 0, 0, 300, 500);
    XSync(client, False);
    EXPECT_EQ(pointer.location(), (Point{150, 250}));
    EXPECT_FALSE(pointer.isLeftButtonDown());
    XTestFakeButtonEvent(client, 1, True, CurrentTime);
    XSync(client, False);
    EXPECT_TRUE(pointer.isLeftButtonDown());
    XTestFakeButtonEvent(client, 1, False, CurrentTime);
    XSync(client, False);
    EXPECT_FALSE(pointer.isLeftButtonDown());

    X11Pointer nowhere(1, ":98765");
    EXPECT_FALSE(nowhere.isAvailable());
    EXPECT_EQ(nowhere.location(), (Point{0, 0}));
}

}  // namespace

TEST_F(X11DesktopActivityTests, TheFrontmostWindowGoingFullscreenIsSignalledAsASpaceChange) {
    REQUIRE_DESKTOP(desktop);
    X11DesktopActivity activity([this](std::function<void()> work) { queue.post(std::move(work)); },
                                desktop.display().c_str());
    const Window player = desktop.makeWindow(300, 200, 1111, "player");
    activate(player);
    ASSERT_TRUE(queue.runUntil([&] { return activity.frontmostPID() == 1111; }, 20));
    int changes = 0;
    Cancellable watch = activity.activeSpaceChanged().sink([&](std::monostate) { ++changes; });

    desktop.setFullscreen(player, true);
    EXPECT_TRUE(queue.runUntil([&] { return changes > 0; }, 20)) << "going fullscreen was not signalled";
    const int before = changes;
    desktop.setFullscreen(player, false);
    EXPECT_TRUE(queue.runUntil([&] { return changes > before; }, 20)) << "leaving fullscreen was not signalled";
}
