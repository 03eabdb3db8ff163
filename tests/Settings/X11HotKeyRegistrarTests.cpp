// The X11 key-grab backend against a private Xvfb server.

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

    XvfbServer server;
    Display* client = nullptr;
    TestQueue queue;
};

constexpr std::uint32_t kControlOption = HotKeyRegistrar::kControlMask | HotKeyRegistrar::kOptionMask;
constexpr HotKeyID kID{0x4B525644, 1};

TEST_F(X11HotKeyRegistrarTest, PositionalCodesMatchTheServerKeymap) {
    const std::pair<std::uint32_t, KeySym> keys[] = {{0, XK_a}, {1, XK_s}, {9, XK_v}, {49, XK_space}, {36, XK_Return},
                                                     {53, XK_Escape}, {122, XK_F1}, {126, XK_Up}, {50, XK_grave}};
    for (const auto& [code, sym] : keys) EXPECT_EQ(X11KeyMap::x11KeyCode(code), XKeysymToKeycode(client, sym)) << code;
}

TEST_F(X11HotKeyRegistrarTest, APressFromAnotherClientReachesTheHandlerOnce) {
    X11HotKeyRegistrar registrar([this](auto work) { queue.post(std::move(work)); }, server.display().c_str());
    ASSERT_TRUE(registrar.isConnected());
    std::vector<HotKeyID> presses;
    registrar.installPressHandler([&](HotKeyID id) {
        presses.push_back(id);
        return HotKeyRegistrar::kStatusOK;
    });
    const auto result = registrar.registerHotKey(1, kControlOption, kID);
    ASSERT_EQ(result.status, HotKeyRegistrar::kStatusOK);
    ASSERT_TRUE(result.ref);

    sendKeys({XK_Control_L, XK_Alt_L}, XK_s);
    EXPECT_TRUE(queue.runUntil([&] { return presses.size() == 1; }));
    queue.runUntil([] { return false; }, std::chrono::milliseconds(200));
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0], kID);

    // With Caps Lock on the shortcut still works; other keys do not fire it.
    sendKeys({XK_Caps_Lock}, XK_Caps_Lock);
    sendKeys({XK_Control_L, XK_Alt_L}, XK_s);
    sendKeys({XK_Control_L}, XK_s);
    EXPECT_TRUE(queue.runUntil([&] { return presses.size() == 2; }));
    queue.runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(presses.size(), 2u);

    registrar.unregisterHotKey(*result.ref);
    sendKeys({XK_Control_L, XK_Alt_L}, XK_s);
    queue.runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(presses.size(), 2u);
}

TEST_F(X11HotKeyRegistrarTest, AKeyHeldByAnotherClientIsRefused) {
    const KeyCode s = XKeysymToKeycode(client, XK_s);
    XGrabKey(client, s, ControlMask | Mod1Mask, DefaultRootWindow(client), False, GrabModeAsync, GrabModeAsync);
    XSync(client, False);

    X11HotKeyRegistrar registrar([this](auto work) { queue.post(std::move(work)); }, server.display().c_str());
    const auto refused = registrar.registerHotKey(1, kControlOption, kID);
    EXPECT_EQ(refused.status, BadAccess);
    EXPECT_FALSE(refused.ref);

    // The refusal left no partial grab behind: once the other client lets go, the key can be had.
    XUngrabKey(client, s, ControlMask | Mod1Mask, DefaultRootWindow(client));
    XSync(client, False);
    EXPECT_EQ(registrar.registerHotKey(1, kControlOption, kID).status, HotKeyRegistrar::kStatusOK);
}

TEST(X11HotKeyRegistrarNoDisplayTest, EveryRegistrationIsUnavailable) {
    X11HotKeyRegistrar registrar([](auto) {}, ":4242");  // nothing listens there
    EXPECT_FALSE(registrar.isConnected());
    EXPECT_EQ(registrar.registerHotKey(1, kControlOption, kID).status, HotKeyRegistrar::kStatusUnavailable);
}

}  // namespace
