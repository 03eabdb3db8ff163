// Global hot keys through the X11 key-grab backend, against a private Xvfb server.

#include "Services/Shell/HotKeyCenter.h"

#include "Platform/Fake/LogCapture.h"
#include "Platform/Linux/X11HotKeyRegistrar.h"
#include "Platform/Linux/X11KeyMap.h"

#include "TestQueue.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>

// Last: Xlib defines macros (None, Bool, Status) that clash with other headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

class X11HotKeyRegistrarTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.running()) GTEST_SKIP() << "no private X server: " << server.failure();
        client = XOpenDisplay(server.display().c_str());
        ASSERT_NE(client, nullptr);
    }
    void TearDown() override {
        if (client) XCloseDisplay(client);
    }

    // Presses and releases the key with the given keysyms held, as another X client.
    void sendKeys(std::initializer_list<KeySym> held, KeySym key) {
        for (KeySym sym : held) XTestFakeKeyEvent(client, XKeysymToKeycode(client, sym), True, 0);
        XTestFakeKeyEvent(client, XKeysymToKeycode(client, key), True, 0);
        XTestFakeKeyEvent(client, XKeysymToKeycode(client, key), False, 0);
        for (KeySym sym : held) XTestFakeKeyEvent(client, XKeysymToKeycode(client, sym), False, 0);
        XSync(client, False);
    }

    void settle() { queue.runUntil([] { return false; }, std::chrono::milliseconds(200)); }

    XvfbServer server;
    Display* client = nullptr;
    TestQueue queue;
};

const KeyCombo kControlOptionS{1, KeyCombo::Modifiers{KeyCombo::Modifiers::control | KeyCombo::Modifiers::option}};

TEST_F(X11HotKeyRegistrarTest, PositionalCodesMatchTheServerKeymap) {
    const std::pair<std::uint32_t, KeySym> keys[] = {{0, XK_a}, {1, XK_s}, {9, XK_v}, {49, XK_space}, {36, XK_Return},
                                                     {53, XK_Escape}, {122, XK_F1}, {126, XK_Up}, {50, XK_grave}};
    for (const auto& [code, sym] : keys) EXPECT_EQ(X11KeyMap::x11KeyCode(code), XKeysymToKeycode(client, sym)) << code;
}

TEST_F(X11HotKeyRegistrarTest, APressFromAnotherClientRunsTheHandlerOnce) {
    X11HotKeyRegistrar registrar([this](auto work) { queue.post(std::move(work)); }, server.display().c_str());
    ASSERT_TRUE(registrar.isConnected());
    HotKeyCenter center(registrar);
    int presses = 0;
    center.handlers[HotKeyCenter::Action::summonShelf] = [&] { ++presses; };
    ASSERT_TRUE(center.registerAction(HotKeyCenter::Action::summonShelf, kControlOptionS));

    sendKeys({XK_Control_L, XK_Alt_L}, XK_s);
    EXPECT_TRUE(queue.runUntil([&] { return presses == 1; }));
    settle();
    EXPECT_EQ(presses, 1);

    // With Caps Lock on the shortcut still works; the key without Alt does not fire it.
    sendKeys({}, XK_Caps_Lock);
    sendKeys({XK_Control_L, XK_Alt_L}, XK_s);
    sendKeys({XK_Control_L}, XK_s);
    EXPECT_TRUE(queue.runUntil([&] { return presses == 2; }));
    settle();
    EXPECT_EQ(presses, 2);

    ASSERT_TRUE(center.registerAction(HotKeyCenter::Action::summonShelf, std::nullopt));
    sendKeys({XK_Control_L, XK_Alt_L}, XK_s);
    settle();
    EXPECT_EQ(presses, 2) << "unassigned";
}

TEST_F(X11HotKeyRegistrarTest, AKeyHeldByAnotherClientIsRefused) {
    const KeyCode s = XKeysymToKeycode(client, XK_s);
    XGrabKey(client, s, ControlMask | Mod1Mask, DefaultRootWindow(client), False, GrabModeAsync, GrabModeAsync);
    XSync(client, False);

    LogCapture log;
    X11HotKeyRegistrar registrar([this](auto work) { queue.post(std::move(work)); }, server.display().c_str());
    HotKeyCenter center(registrar);
    EXPECT_FALSE(center.registerAction(HotKeyCenter::Action::summonShelf, kControlOptionS));
    EXPECT_EQ(center.failed(), std::set<HotKeyCenter::Action>{HotKeyCenter::Action::summonShelf});
    EXPECT_EQ(log.messages("app"), std::vector<std::string>{"Hotkey \u2303\u2325S unavailable (10)"});

    // The refusal left no partial grab behind: once the other client lets go, the key can be had.
    XUngrabKey(client, s, ControlMask | Mod1Mask, DefaultRootWindow(client));
    XSync(client, False);
    EXPECT_TRUE(center.registerAction(HotKeyCenter::Action::summonShelf, kControlOptionS));
    EXPECT_TRUE(center.failed().empty());
}

TEST(X11HotKeyRegistrarNoDisplayTest, EveryRegistrationFailsAndIsLogged) {
    LogCapture log;
    X11HotKeyRegistrar registrar([](auto) {}, ":4242");  // nothing listens there
    EXPECT_FALSE(registrar.isConnected());
    HotKeyCenter center(registrar);
    for (auto action : HotKeyCenter::allActions) EXPECT_FALSE(center.registerAction(action, kControlOptionS));
    EXPECT_EQ(center.failed().size(), 3u);
    EXPECT_EQ(log.messages("app").size(), 3u);
    EXPECT_EQ(log.messages("app").front(), "Hotkey \u2303\u2325S unavailable (-1)");
}

}  // namespace
