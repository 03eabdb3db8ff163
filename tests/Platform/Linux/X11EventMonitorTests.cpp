// Global pointer monitors and the drag pasteboard on a private Xvfb server.

#include "Platform/Linux/X11DragPasteboard.h"
#include "Platform/Linux/X11GlobalEventMonitors.h"
#include "tests/Support/OpenboxDesktop.h"

#include <algorithm>
#include <vector>

#include "X11TestFixture.h"

namespace {

using Type = EventMonitorEventType;

class X11EventMonitorTest : public X11TestFixture {
protected:
    // A right click is the sentinel: it is sent after the input under test,
    // so once its monitor has heard it, everything before it has been heard.
    void sendSentinel() {
        XTestFakeButtonEvent(client, 3, True, 0);
        XTestFakeButtonEvent(client, 3, False, 0);
        XSync(client, False);
    }
    bool drainThroughSentinel() {
        const int before = sentinels;
        sendSentinel();
        return queue.runUntil([&] { return sentinels > before; });
    }

    int sentinels = 0;
};

TEST_F(X11EventMonitorTest, GlobalMonitorsSeeClicksAndDragsOfOtherClients) {
    X11GlobalEventMonitors monitors([this](auto work) { queue.post(std::move(work)); }, server.display().c_str());
    ASSERT_TRUE(monitors.isAvailable());
    std::vector<EventMonitorEvent> downs, drags;
    const auto downToken = monitors.addGlobalMonitor(EventMonitorMask::of({Type::leftMouseDown}),
                                                     [&](const EventMonitorEvent& e) { downs.push_back(e); });
    ASSERT_TRUE(downToken);
    ASSERT_TRUE(monitors.addGlobalMonitor(EventMonitorMask::of({Type::leftMouseDragged, Type::mouseMoved}),
                                          [&](const EventMonitorEvent& e) { drags.push_back(e); }));
    ASSERT_TRUE(monitors.addGlobalMonitor(EventMonitorMask::of({Type::rightMouseDown}),
                                          [&](const EventMonitorEvent&) { ++sentinels; }));
    EXPECT_FALSE(
        monitors.addLocalMonitor(EventMonitorMask::of({Type::leftMouseDown}), [](const auto& e) { return e; }));

    XTestFakeMotionEvent(client, 0, 100, 200, 0);
    XSync(client, False);
    ASSERT_TRUE(drainThroughSentinel());
    XTestFakeButtonEvent(client, 1, True, 0);
    XSync(client, False);
    // The press reads the pointer when it is handled: let it be handled before the pointer moves on.
    ASSERT_TRUE(queue.runUntil([&] { return !downs.empty(); }));
    XTestFakeMotionEvent(client, 0, 140, 220, 0);
    XTestFakeButtonEvent(client, 1, False, 0);
    XSync(client, False);
    ASSERT_TRUE(drainThroughSentinel());

    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].x, 100);
    EXPECT_EQ(downs[0].y, 200);
    ASSERT_FALSE(drags.empty());
    EXPECT_EQ(drags.front().type, Type::mouseMoved);
    EXPECT_EQ(drags.back().type, Type::leftMouseDragged);

    // Motion that piles up while the main queue is busy arrives as its latest
    // position: nothing runs until the sentinel is waiting behind the motion.
    const auto before = drags.size();
    XTestFakeMotionEvent(client, 0, 300, 300, 0);
    XTestFakeMotionEvent(client, 0, 310, 305, 0);
    XTestFakeMotionEvent(client, 0, 320, 310, 0);
    sendSentinel();
    ASSERT_TRUE(queue.waitForPending(2));
    const int sentinelsBefore = sentinels;
    ASSERT_TRUE(queue.runUntil([&] { return sentinels > sentinelsBefore; }));
    ASSERT_EQ(drags.size(), before + 1);
    EXPECT_EQ(drags.back().x, 320);
    EXPECT_EQ(drags.back().y, 310);

    // A removed monitor hears nothing more.
    monitors.removeMonitor(*downToken);
    XTestFakeButtonEvent(client, 1, True, 0);
    XTestFakeButtonEvent(client, 1, False, 0);
    XSync(client, False);
    ASSERT_TRUE(drainThroughSentinel());
    EXPECT_EQ(downs.size(), 1u);
}

TEST_F(X11EventMonitorTest, DragCountFollowsOwnersOfTheDragSelection) {
    X11DragPasteboard pasteboard(server.display().c_str());
    ASSERT_TRUE(pasteboard.isAvailable());
    EXPECT_EQ(pasteboard.changeCount(), 0);

    const Window source = XCreateSimpleWindow(client, DefaultRootWindow(client), 0, 0, 10, 10, 0, 0, 0);
    const Atom xdnd = XInternAtom(client, "XdndSelection", False);
    const Atom clipboard = XInternAtom(client, "CLIPBOARD", False);
    XSetSelectionOwner(client, clipboard, source, CurrentTime);  // not a drag
    XSetSelectionOwner(client, xdnd, source, CurrentTime);
    XSync(client, False);
    EXPECT_TRUE(queue.runUntil([&] { return pasteboard.changeCount() == 1; }));

    XSetSelectionOwner(client, xdnd, None, CurrentTime);  // giving it up starts nothing
    XSetSelectionOwner(client, xdnd, source, CurrentTime);
    XSync(client, False);
    EXPECT_TRUE(queue.runUntil([&] { return pasteboard.changeCount() >= 2; }));
    // One more drag as the sentinel: had giving up counted, it would now read 4 or 5.
    XSetSelectionOwner(client, xdnd, None, CurrentTime);
    XSetSelectionOwner(client, xdnd, source, CurrentTime);
    XSync(client, False);
    EXPECT_TRUE(queue.runUntil([&] { return pasteboard.changeCount() >= 3; }));
    EXPECT_EQ(pasteboard.changeCount(), 3);
}

// A press names the application's window under the pointer: the window
// itself, also when the press is on the frame a window manager drew round it
// (its title bar), or an override-redirect window; nothing on the bare root.
TEST(X11EventMonitorFrameTest, APressNamesTheWindowUnderThePointerAlsoOnItsFrame) {
    OpenboxDesktop desktop("800x600x24");
    REQUIRE_COMPONENT(desktop.ready(), desktop.failure());
    Display* client = desktop.client();
    TestQueue queue;
    X11GlobalEventMonitors monitors([&queue](auto work) { queue.post(std::move(work)); }, desktop.display().c_str());
    ASSERT_TRUE(monitors.isAvailable());
    std::vector<EventMonitorEvent> downs;
    ASSERT_TRUE(monitors.addGlobalMonitor(EventMonitorMask::of({Type::leftMouseDown, Type::rightMouseDown}),
                                          [&](const EventMonitorEvent& e) { downs.push_back(e); }));

    const unsigned long framed = desktop.makeWindow(300, 200, 4321, "framed", 0xFFFFFF);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window popup = XCreateWindow(client, DefaultRootWindow(client), 600, 400, 100, 100, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(client, popup);
    XSync(client, False);
    // The frame: the root's child that holds the framed window.
    Window frame = framed;
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        ASSERT_TRUE(XQueryTree(client, frame, &root, &parent, &children, &count));
        if (children) XFree(children);
        if (parent == root) break;
        frame = parent;
    }
    ASSERT_NE(frame, framed) << "openbox did not frame the window";
    XWindowAttributes frameAt{};
    ASSERT_TRUE(XGetWindowAttributes(client, frame, &frameAt));
    Window child = 0;
    int clientX = 0, clientY = 0;
    XTranslateCoordinates(client, framed, DefaultRootWindow(client), 0, 0, &clientX, &clientY, &child);
    ASSERT_GT(clientY, frameAt.y + 4) << "no title bar above the window";
    // A window another program holds inside this one, as a tray holds an icon.
    const Window embedded = XCreateSimpleWindow(client, framed, 200, 20, 40, 40, 0, 0, 0);
    XMapWindow(client, embedded);
    XSync(client, False);

    // The root's children on screen now: a window that is not among them came after.
    const auto shownOnRoot = [&] {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        std::vector<Window> out;
        if (XQueryTree(client, DefaultRootWindow(client), &root, &parent, &children, &count) && children) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes at{};
                if (XGetWindowAttributes(client, children[i], &at) && at.map_state == IsViewable)
                    out.push_back(children[i]);
            }
            XFree(children);
        }
        return out;
    };

    const struct {
        const char* name;
        int x, y;
        int button;
        unsigned long expected;
        unsigned long innermost;  // 0: not looked at
    } cases[] = {
        {"inside the window", clientX + 100, clientY + 100, 1, framed, framed},
        {"on the window held inside it", clientX + 220, clientY + 40, 1, framed, embedded},
        {"on its title bar", clientX + 100, (frameAt.y + clientY) / 2, 1, framed, 0},
        {"on an override-redirect window", 650, 450, 1, popup, popup},
        {"on the bare root", 700, 20, 1, 0, 0},
        // Last: the window manager answers it with a menu of its own.
        {"a right press on its title bar", clientX + 100, (frameAt.y + clientY) / 2, 3, framed, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        downs.clear();
        const std::vector<Window> before = shownOnRoot();
        XTestFakeMotionEvent(client, 0, c.x, c.y, 0);
        XTestFakeButtonEvent(client, unsigned(c.button), True, 0);
        XTestFakeButtonEvent(client, unsigned(c.button), False, 0);
        XSync(client, False);
        ASSERT_TRUE(queue.runUntil([&] { return !downs.empty(); }));
        const unsigned long named = downs.front().windowUnderPointer;
        // The monitor names what lies under the pointer when it looks, just
        // after the press; a busy machine may let the window manager put its
        // menu there first, and then that menu, a window shown since the
        // press, is what it names.
        const bool cameAfter = named != 0 && std::find(before.begin(), before.end(), named) == before.end();
        if (c.button == 3 && named != c.expected && cameAfter) continue;
        EXPECT_EQ(named, c.expected);
        if (c.innermost != 0) {
            EXPECT_EQ(downs.front().innermostWindowUnderPointer, c.innermost);
        }
    }
}

// A press names the windows that went off screen after it and before the
// monitor looked where the pointer is: those unmapped in between, and those
// their owner withdrew by telling the root; not a window that went before
// the press. The server is held (grabbed) from the press until after the
// unmaps, so that the monitor's look comes after them.
TEST_F(X11EventMonitorTest, APressNamesTheWindowsThatWentBetweenItAndTheLookAtThePointer) {
    X11GlobalEventMonitors monitors([this](auto work) { queue.post(std::move(work)); }, server.display().c_str());
    ASSERT_TRUE(monitors.isAvailable());
    std::vector<EventMonitorEvent> downs;
    ASSERT_TRUE(monitors.addGlobalMonitor(EventMonitorMask::of({Type::leftMouseDown}),
                                          [&](const EventMonitorEvent& e) { downs.push_back(e); }));
    ASSERT_TRUE(monitors.addGlobalMonitor(EventMonitorMask::of({Type::rightMouseDown}),
                                          [&](const EventMonitorEvent&) { ++sentinels; }));
    const Window root = DefaultRootWindow(client);
    const auto shown = [&](int x) {
        const Window window = XCreateSimpleWindow(client, root, x, 100, 100, 100, 0, 0, 0);
        XMapWindow(client, window);
        return window;
    };
    const Window before = shown(200), pressed = shown(200), elsewhere = shown(400);
    XTestFakeMotionEvent(client, 0, 250, 150, 0);
    XSync(client, False);
    ASSERT_TRUE(drainThroughSentinel());

    XUnmapWindow(client, before);
    XSync(client, False);
    XGrabServer(client);
    XTestFakeButtonEvent(client, 1, True, 0);
    XTestFakeButtonEvent(client, 1, False, 0);
    XUnmapWindow(client, pressed);
    // A client window that another window holds, withdrawn as its owner does.
    XEvent withdrawn{};
    withdrawn.xunmap.type = UnmapNotify;
    withdrawn.xunmap.event = root;
    withdrawn.xunmap.window = elsewhere + 1000;
    XSendEvent(client, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &withdrawn);
    XSync(client, False);
    XUngrabServer(client);
    XSync(client, False);
    ASSERT_TRUE(queue.runUntil([&] { return !downs.empty(); }));
    EXPECT_EQ(downs[0].windowsHiddenSincePress, (std::vector<std::uint64_t>{pressed, elsewhere + 1000}));
    EXPECT_EQ(downs[0].windowUnderPointer, 0u) << "the press found the window that went";
}

TEST(X11EventMonitorNoDisplayTest, NothingIsInstalledWithoutAServer) {
    X11GlobalEventMonitors monitors([](auto) {}, ":4243");
    EXPECT_FALSE(monitors.addGlobalMonitor(EventMonitorMask::of({Type::leftMouseDown}), [](const auto&) {}));
    X11DragPasteboard pasteboard(":4243");
    EXPECT_EQ(pasteboard.changeCount(), 0);
}

}  // namespace
