// Windows kept on screen against a private X server whose window manager is
// the test's own (ScriptedWindowManager): one that drops a window's first map
// request, as a manager starting beside Korvid may, one that minimises a
// window, and one that appears only after the window was shown.

#include "Platform/Linux/X11OnScreenWindows.h"

#include "Platform/Fake/LogCapture.h"
#include "tests/Platform/Linux/X11TestFixture.h"
#include "tests/Support/ScriptedWindowManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

// Last: Xlib's macros clash with other headers.
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;
using Maps = ScriptedWindowManager::Maps;

constexpr const char* kMappedAgain = "Window \"Editor\" was not mapped by the window manager; mapped it again";

class X11OnScreenWindowsTest : public X11TestFixture {
protected:
    void TearDown() override {
        keeper.reset();
        X11TestFixture::TearDown();
    }

    // The window manager first, then the windows kept: its error handler goes
    // in before the keeper's connection, which passes on what is not its own.
    void start(Maps maps, bool announced, X11OnScreenWindows::Timing timing) {
        manager = std::make_unique<ScriptedWindowManager>(server.display(), maps, announced);
        ASSERT_TRUE(manager->ready()) << manager->failure();
        keeper = std::make_unique<X11OnScreenWindows>(
            [this](std::function<void()> work) { queue.post(std::move(work)); }, server.display().c_str(), timing);
        ASSERT_TRUE(keeper->isAvailable());
    }

    // A window shown as the toolkit shows one: kept, then asked to be mapped.
    unsigned long show(const char* title) {
        const Window window = XCreateSimpleWindow(client, DefaultRootWindow(client), 10, 10, 200, 100, 0, 0, 0);
        XStoreName(client, window, title);
        XSync(client, False);
        keeper->shown(window, title);
        XMapWindow(client, window);
        XSync(client, False);
        return window;
    }

    bool viewable(unsigned long window) {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(client, window, &attributes) && attributes.map_state == IsViewable;
    }

    long mappedAgainLines() {
        const auto lines = logs.messages("display");
        return std::count(lines.begin(), lines.end(), std::string(kMappedAgain));
    }

    LogCapture logs;
    std::unique_ptr<ScriptedWindowManager> manager;
    std::unique_ptr<X11OnScreenWindows> keeper;
};

TEST_F(X11OnScreenWindowsTest, AWindowWhoseMapTheManagerDroppedIsMappedAgainAndThatIsLoggedOnce) {
    start(Maps::firstDropped, true, {0.2, 5, 0.1});
    const unsigned long window = show("Editor");
    ASSERT_TRUE(queue.runUntil([&] { return viewable(window); })) << "the window was never mapped again";
    EXPECT_EQ(manager->mapRequests(window), 2);
    EXPECT_EQ(mappedAgainLines(), 1);

    // Hidden and shown again, its map dropped once more: a second line for the second time.
    manager->setMaps(Maps::dropped);
    keeper->hidden(window);
    XUnmapWindow(client, window);
    XSync(client, False);
    keeper->shown(window, "Editor");
    XMapWindow(client, window);
    XSync(client, False);
    ASSERT_TRUE(queue.runUntil([&] { return manager->mapRequests(window) >= 4; }));
    manager->setMaps(Maps::answered);
    ASSERT_TRUE(queue.runUntil([&] { return viewable(window); }));
    EXPECT_EQ(mappedAgainLines(), 2);
}

TEST_F(X11OnScreenWindowsTest, AWindowHiddenOrMinimisedIsLeftAsItIs) {
    start(Maps::answered, true, {0.2, 5, 0.1});
    // Minimised by the manager once on screen.
    const unsigned long minimised = show("Editor");
    ASSERT_TRUE(queue.runUntil([&] { return viewable(minimised); }));
    manager->setMaps(Maps::dropped);
    manager->iconify(minimised);
    // Hidden by Korvid while its map was still unanswered.
    const unsigned long hidden = show("Editor");
    keeper->hidden(hidden);
    XUnmapWindow(client, hidden);
    XSync(client, False);
    // Shown with them and lost: once it is mapped again, the others were looked at too.
    const unsigned long witness = show("Editor");
    ASSERT_TRUE(queue.runUntil([&] { return manager->mapRequests(witness) >= 2; }))
        << "the window whose map was dropped was never mapped again";
    EXPECT_FALSE(viewable(minimised));
    EXPECT_EQ(manager->mapRequests(minimised), 1);
    EXPECT_FALSE(viewable(hidden));
    EXPECT_EQ(manager->mapRequests(hidden), 1);
}

TEST_F(X11OnScreenWindowsTest, AWindowManagerThatAppearsHasTheWindowsItLostMappedAgain) {
    // No look of its own for a minute: only the manager's arrival brings one.
    start(Maps::dropped, false, {60, 5, 0.1});
    const unsigned long window = show("Editor");
    ASSERT_TRUE(queue.runUntil([&] { return manager->mapRequests(window) == 1; }));
    manager->setMaps(Maps::answered);
    manager->announce();
    ASSERT_TRUE(queue.runUntil([&] { return viewable(window); })) << "the window was not mapped again";
    EXPECT_EQ(manager->mapRequests(window), 2);
    EXPECT_EQ(mappedAgainLines(), 1);
}

}  // namespace
