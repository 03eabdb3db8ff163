#include "Services/Shell/DragTracker.h"
#include "Services/Shell/EventMonitors.h"

#include "Platform/Fake/FakeDragPasteboard.h"
#include "Platform/Fake/FakeEventMonitorBackend.h"

#include <gtest/gtest.h>

namespace {

using Type = EventMonitorEventType;

EventMonitorEvent event(Type type) { return EventMonitorEvent{type, 10, 20, 0, 0, 0}; }

TEST(EventMonitorsTest, RemoveAllRemovesEveryInstalledMonitorOnce) {
    FakeEventMonitorBackend backend;
    EventMonitors monitors(backend);
    int seen = 0;
    monitors.addGlobal(EventMonitorMask::of({Type::mouseMoved, Type::leftMouseDragged}), [&](const auto&) { ++seen; });
    monitors.addLocal(EventMonitorMask::of({Type::keyDown}), [](const EventMonitorEvent&) { return std::nullopt; });
    backend.setRefusing(true);
    monitors.addGlobal(EventMonitorMask::of({Type::scrollWheel}), [&](const auto&) { ++seen; });
    EXPECT_EQ(monitors.count(), 2u) << "a refused monitor is not recorded";

    backend.sendGlobal(event(Type::leftMouseDragged));
    backend.sendGlobal(event(Type::leftMouseDown));
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(backend.sendLocal(event(Type::keyDown))) << "the local monitor swallows key presses";
    EXPECT_TRUE(backend.sendLocal(event(Type::leftMouseDown)));

    monitors.removeAll();
    monitors.removeAll();
    EXPECT_EQ(backend.globalCount() + backend.localCount(), 0u);
    EXPECT_EQ(backend.removeCalls(), 2);

    backend.setRefusing(false);
    monitors.addGlobal(EventMonitorMask::of({Type::mouseMoved}), [&](const auto&) { ++seen; });
    EXPECT_EQ(monitors.count(), 1u) << "it can be filled again";
}

TEST(EventMonitorsTest, AnOwnerThatGoesTakesItsMonitorsWithIt) {
    FakeEventMonitorBackend backend;
    {
        EventMonitors monitors(backend);
        monitors.addGlobal(EventMonitorMask::of({Type::mouseMoved}), [](const auto&) {});
    }
    EXPECT_EQ(backend.globalCount(), 0u);
}

class DragTrackerTest : public ::testing::Test {
protected:
    FakeEventMonitorBackend backend;
    FakeDragPasteboard pasteboard;
};

TEST_F(DragTrackerTest, OnlyADragThatBeganAfterThePressCounts) {
    pasteboard.setChangeCount(7);  // left over from an earlier drag
    DragTracker tracker(backend, pasteboard);
    EXPECT_EQ(tracker.baseline(), 7);
    tracker.start();
    tracker.start();
    EXPECT_EQ(backend.globalCount(), 1u);
    EXPECT_EQ(backend.localCount(), 1u);

    // Press and release without dragging: the button is not held.
    backend.sendGlobal(event(Type::leftMouseDown));
    EXPECT_FALSE(tracker.isNewDragInProgress(false));
    // An earlier drag finished, then a press on the desktop: the count has not changed since the press.
    pasteboard.beginDrag();
    backend.sendGlobal(event(Type::leftMouseDown));
    EXPECT_EQ(tracker.baseline(), 8);
    EXPECT_FALSE(tracker.isNewDragInProgress(true));
    // Another application starts a drag while the button is held.
    pasteboard.beginDrag();
    EXPECT_TRUE(tracker.isNewDragInProgress(true));
    EXPECT_FALSE(tracker.isNewDragInProgress(false));
}

TEST_F(DragTrackerTest, APressInOurOwnWindowUpdatesTheBaselineAndPassesThrough) {
    DragTracker tracker(backend, pasteboard);
    tracker.start();
    pasteboard.beginDrag();
    const auto passed = backend.sendLocal(event(Type::leftMouseDown));
    ASSERT_TRUE(passed);
    EXPECT_EQ(*passed, event(Type::leftMouseDown));
    EXPECT_EQ(tracker.baseline(), 1);
}

}  // namespace
