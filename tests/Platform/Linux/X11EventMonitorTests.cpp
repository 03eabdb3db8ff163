// Global pointer monitors and the drag pasteboard on a private Xvfb server.

#include "Platform/Linux/X11DragPasteboard.h"
#include "Platform/Linux/X11GlobalEventMonitors.h"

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

TEST(X11EventMonitorNoDisplayTest, NothingIsInstalledWithoutAServer) {
    X11GlobalEventMonitors monitors([](auto) {}, ":4243");
    EXPECT_FALSE(monitors.addGlobalMonitor(EventMonitorMask::of({Type::leftMouseDown}), [](const auto&) {}));
    X11DragPasteboard pasteboard(":4243");
    EXPECT_EQ(pasteboard.changeCount(), 0);
}

}  // namespace
