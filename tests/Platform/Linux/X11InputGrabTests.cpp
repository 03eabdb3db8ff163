// The input grab of clean mode on a private X server: while held, another
// client's focused window receives no keys and no clicks, and the grab
// reports them (with positional key codes); a keyboard held by another client
// makes the grab fail without holding the pointer; the thread that keeps the
// grab exists only while it is held.

#include "Platform/Linux/X11InputGrab.h"

#include "tests/Platform/Linux/X11TestFixture.h"

#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Kind = InputGrab::Event::Kind;

// How many threads of this process carry `name`.
int threadsNamed(const std::string& name) {
    int count = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error)) {
        std::ifstream comm(it->path() / "comm");
        std::string text;
        if (std::getline(comm, text) && text == name) ++count;
    }
    return count;
}

// A joined thread may still be listed for a moment while the kernel lets go of it.
bool keepersSettleAt(int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (threadsNamed("korvid-grab") != count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class X11InputGrabTest : public X11TestFixture {
protected:
    void SetUp() override {
        X11TestFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // A window of "another application", focused, listening for keys and clicks.
        const int screen = DefaultScreen(client);
        window = XCreateSimpleWindow(client, RootWindow(client, screen), 0, 0, 200, 200, 0, 0, 0);
        XSelectInput(client, window,
                     KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
        XMapRaised(client, window);
        XSync(client, False);
        waitForClient([&](const XEvent& e) { return e.type == MapNotify; });
        XSetInputFocus(client, window, RevertToParent, CurrentTime);
        XWarpPointer(client, None, window, 0, 0, 0, 0, 100, 100);
        XSync(client, False);
    }

    // Reads the client's events until `match` holds or two seconds pass.
    template <typename Match>
    bool waitForClient(Match match, int milliseconds = 2000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < deadline) {
            while (XPending(client)) {
                XEvent event;
                XNextEvent(client, &event);
                if (match(event)) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool clientGetsInput(int milliseconds) {
        return waitForClient([](const XEvent& e) { return e.type == KeyPress || e.type == ButtonPress; }, milliseconds);
    }
    void key(KeySym sym, bool down) {
        XTestFakeKeyEvent(client, XKeysymToKeycode(client, sym), down ? True : False, CurrentTime);
        XSync(client, False);
    }
    void tap(KeySym sym) {
        key(sym, true);
        key(sym, false);
    }
    void click(unsigned int button) {
        XTestFakeButtonEvent(client, button, True, CurrentTime);
        XTestFakeButtonEvent(client, button, False, CurrentTime);
        XSync(client, False);
    }

    Window window = 0;
    std::vector<InputGrab::Event> events;
};

TEST_F(X11InputGrabTest, HeldInputMissesOtherWindowsAndComesToTheGrab) {
    X11InputGrab grab([this](std::function<void()> work) { queue.post(std::move(work)); }, server.display().c_str());
    // Before: the window gets a key.
    tap(XK_b);
    ASSERT_TRUE(clientGetsInput(2000));

    ASSERT_TRUE(grab.grab([this](const InputGrab::Event& e) { events.push_back(e); }));
    tap(XK_a);
    click(1);
    click(4);
    key(XK_Shift_L, true);
    key(XK_Shift_L, false);
    key(XK_Escape, true);
    // Held: the server repeats the press (detectable auto-repeat sends no releases in between).
    ASSERT_TRUE(queue.runUntil([&] { return events.size() >= 9; }));
    key(XK_Escape, false);
    EXPECT_FALSE(clientGetsInput(300));

    const std::vector<std::pair<Kind, int64_t>> expected = {
        {Kind::keyDown, 0},       {Kind::keyUp, 0},    {Kind::mouseDown, -1},
        {Kind::mouseUp, -1},      {Kind::scroll, -1},  {Kind::flagsChanged, -1},
        {Kind::flagsChanged, -1}, {Kind::keyDown, 53}, {Kind::keyDown, 53}};
    ASSERT_GE(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(events[i].kind, expected[i].first) << i;
        if (expected[i].second >= 0) {
            EXPECT_EQ(events[i].keyCode, expected[i].second) << i;
        }
    }
    EXPECT_FALSE(events[7].isRepeat);
    EXPECT_TRUE(events[8].isRepeat);

    // Released: the window hears keys again, and the grab nothing.
    grab.release();
    events.clear();
    XSetInputFocus(client, window, RevertToParent, CurrentTime);
    tap(XK_c);
    EXPECT_TRUE(clientGetsInput(2000));
    queue.runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(events.empty());
}

TEST_F(X11InputGrabTest, TheKeeperThreadRunsOnlyWhileTheGrabIsHeld) {
    const auto record = [this](const InputGrab::Event& e) { events.push_back(e); };
    {
        X11InputGrab grab([this](std::function<void()> work) { queue.post(std::move(work)); },
                          server.display().c_str());
        EXPECT_EQ(threadsNamed("korvid-grab"), 0);

        ASSERT_TRUE(grab.grab(record));
        EXPECT_EQ(threadsNamed("korvid-grab"), 1);
        EXPECT_TRUE(grab.grab(record));  // held already: still one keeper
        EXPECT_EQ(threadsNamed("korvid-grab"), 1);
        grab.release();
        EXPECT_TRUE(keepersSettleAt(0));

        // A grab that fails starts none.
        ASSERT_EQ(XGrabKeyboard(client, window, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
        XSync(client, False);
        EXPECT_FALSE(grab.grab(record));
        EXPECT_EQ(threadsNamed("korvid-grab"), 0);
        XUngrabKeyboard(client, CurrentTime);
        XSync(client, False);

        // Held again, and gone while held.
        ASSERT_TRUE(grab.grab(record));
        EXPECT_EQ(threadsNamed("korvid-grab"), 1);
    }
    EXPECT_TRUE(keepersSettleAt(0));
    // The server let go: another client can hold the keyboard.
    EXPECT_EQ(XGrabKeyboard(client, window, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
}

TEST_F(X11InputGrabTest, AKeyboardHeldElsewhereFailsTheGrabAndLeavesThePointerFree) {
    ASSERT_EQ(XGrabKeyboard(client, window, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    XSync(client, False);
    X11InputGrab grab([this](std::function<void()> work) { queue.post(std::move(work)); }, server.display().c_str());
    EXPECT_FALSE(grab.grab([this](const InputGrab::Event& e) { events.push_back(e); }));
    // Nothing was kept: the other client can take the pointer too.
    EXPECT_EQ(
        XGrabPointer(client, window, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
        GrabSuccess);
}

TEST_F(X11InputGrabTest, APointerHeldElsewhereLetsTheKeyboardGoAgain) {
    ASSERT_EQ(
        XGrabPointer(client, window, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
        GrabSuccess);
    XSync(client, False);
    X11InputGrab grab([this](std::function<void()> work) { queue.post(std::move(work)); }, server.display().c_str());
    EXPECT_FALSE(grab.grab([this](const InputGrab::Event& e) { events.push_back(e); }));
    EXPECT_EQ(XGrabKeyboard(client, window, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
}

TEST_F(X11InputGrabTest, TheServerFreesTheInputWhenTheHoldingConnectionDies) {
    // A killed process releases nothing itself: its connection just ends.
    // Here a second connection holds both the way the grab does and is
    // closed without letting go.
    Display* holder = XOpenDisplay(server.display().c_str());
    ASSERT_NE(holder, nullptr);
    const Window root = DefaultRootWindow(holder);
    ASSERT_EQ(XGrabKeyboard(holder, root, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    ASSERT_EQ(XGrabPointer(holder, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    XSync(holder, False);
    EXPECT_NE(XGrabKeyboard(client, window, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    XCloseDisplay(holder);  // ends the connection without an ungrab, as a killed process does
    XSync(client, False);
    bool free = false;
    for (int i = 0; i < 200 && !free; ++i) {
        free = XGrabKeyboard(client, window, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        if (!free) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(free);
}

}  // namespace
