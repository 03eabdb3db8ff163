// Losing the X server under running X11 backends: the process lives on, the
// backends turn unavailable and the loss is reported once.

#include "Platform/Fake/LogCapture.h"
#include "Platform/Linux/X11DragPasteboard.h"
#include "Platform/Linux/X11GlobalEventMonitors.h"
#include "Platform/Linux/X11HotKeyRegistrar.h"
#include "Platform/Linux/X11ServerLoss.h"

#include "tests/TestComponents.h"
#include "tests/Support/TestQueue.h"
#include "tests/Support/XvfbServer.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

constexpr std::uint32_t kControlOption = HotKeyRegistrar::kControlMask | HotKeyRegistrar::kOptionMask;

TEST(X11ServerLossTest, BackendsTurnUnavailableAndTheLossIsReportedOnce) {
    XvfbServer server;
    REQUIRE_COMPONENT(server.running(), "no private X server: " + server.failure());
    LogCapture log;
    std::atomic<int> losses{0};
    X11ServerLoss::setObserver([&] { ++losses; });

    TestQueue queue;
    const auto post = [&](std::function<void()> work) { queue.post(std::move(work)); };
    X11HotKeyRegistrar hotKeys(post, server.display().c_str());
    X11GlobalEventMonitors monitors(post, server.display().c_str());
    X11DragPasteboard pasteboard(server.display().c_str());
    ASSERT_TRUE(hotKeys.isConnected() && monitors.isAvailable() && pasteboard.isAvailable());
    const auto grab = hotKeys.registerHotKey(1, kControlOption, {0x4B525644, 1});
    ASSERT_TRUE(grab.ref);
    const auto monitor = monitors.addGlobalMonitor(EventMonitorMask::of({EventMonitorEventType::leftMouseDown}),
                                                   [](const EventMonitorEvent&) {});
    ASSERT_TRUE(monitor);

    server.kill();
    // A connection's thread marks it lost before it reports, so the report
    // may come a moment after the last backend has turned unavailable.
    EXPECT_TRUE(queue.runUntil([&] {
        return !hotKeys.isConnected() && !monitors.isAvailable() && !pasteboard.isAvailable() && losses.load() > 0 &&
               !log.messages("app").empty();
    }));
    EXPECT_EQ(losses.load(), 1) << "three connections, one report";
    ASSERT_EQ(log.messages("app").size(), 1u);
    EXPECT_EQ(log.messages("app")[0].rfind("Lost the connection to the X server :", 0), 0u) << log.messages("app")[0];

    // Everything still answers, as a backend without a server does.
    EXPECT_EQ(hotKeys.registerHotKey(9, kControlOption, {0x4B525644, 2}).status, HotKeyRegistrar::kStatusUnavailable);
    hotKeys.unregisterHotKey(*grab.ref);
    monitors.removeMonitor(*monitor);
    EXPECT_FALSE(monitors.addGlobalMonitor(EventMonitorMask::of({EventMonitorEventType::keyDown}),
                                           [](const EventMonitorEvent&) {}));
    EXPECT_EQ(log.messages("app").size(), 1u);
    X11ServerLoss::setObserver(nullptr);
}

}  // namespace
