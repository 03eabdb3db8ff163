// Global hot keys through the X11 key-grab backend, against a private Xvfb server.

#include "Platform/Linux/X11HotKeyRegistrar.h"
#include "IslandCore/Foundation/X11KeyMap.h"

#include <algorithm>
#include <vector>

#include "X11TestFixture.h"

#include <X11/keysym.h>

namespace {

constexpr std::uint32_t kControlOption = HotKeyRegistrar::kControlMask | HotKeyRegistrar::kOptionMask;
constexpr HotKeyID kShelf{0x4B525644, 1};
// Pressed after the keys under test: once it arrives, everything they caused has arrived too.
constexpr HotKeyID kSentinel{0x4B525644, 99};

class X11HotKeyRegistrarTest : public X11TestFixture {
protected:
    std::unique_ptr<X11HotKeyRegistrar> makeRegistrar() {
        auto registrar = std::make_unique<X11HotKeyRegistrar>([this](auto work) { queue.post(std::move(work)); },
                                                              server.display().c_str());
        registrar->installPressHandler([this](HotKeyID id) {
            presses.push_back(id.id);
            return HotKeyRegistrar::kStatusOK;
        });
        return registrar;
    }

    // Presses and releases the key with the given keysyms held, as another X client.
    void sendKeys(std::initializer_list<KeySym> held, KeySym key) {
        for (KeySym sym : held) XTestFakeKeyEvent(client, XKeysymToKeycode(client, sym), True, 0);
        XTestFakeKeyEvent(client, XKeysymToKeycode(client, key), True, 0);
        XTestFakeKeyEvent(client, XKeysymToKeycode(client, key), False, 0);
        for (KeySym sym : held) XTestFakeKeyEvent(client, XKeysymToKeycode(client, sym), False, 0);
        XSync(client, False);
    }

    // Presses the sentinel (Control-Option-V) and waits for it.
    bool drainThroughSentinel() {
        sendKeys({XK_Control_L, XK_Alt_L}, XK_v);
        const std::size_t before = sentinels();
        return queue.runUntil([&] { return sentinels() > before; });
    }
    std::size_t sentinels() const { return std::size_t(std::count(presses.begin(), presses.end(), kSentinel.id)); }

    std::vector<std::uint32_t> presses;  // ids, in order
};

TEST_F(X11HotKeyRegistrarTest, PositionalCodesMatchTheServerKeymap) {
    const std::pair<std::uint32_t, KeySym> keys[] = {{0, XK_a},      {1, XK_s},       {9, XK_v},
                                                     {49, XK_space}, {36, XK_Return}, {53, XK_Escape},
                                                     {122, XK_F1},   {126, XK_Up},    {50, XK_grave}};
    for (const auto& [code, sym] : keys) EXPECT_EQ(X11KeyMap::x11KeyCode(code), XKeysymToKeycode(client, sym)) << code;
}

TEST_F(X11HotKeyRegistrarTest, APressFromAnotherClientReachesTheHandlerOnce) {
    auto registrar = makeRegistrar();
    ASSERT_TRUE(registrar->isConnected());
    const auto shelf = registrar->registerHotKey(1, kControlOption, kShelf);  // ⌃⌥S
    ASSERT_EQ(shelf.status, HotKeyRegistrar::kStatusOK);
    ASSERT_EQ(registrar->registerHotKey(9, kControlOption, kSentinel).status, HotKeyRegistrar::kStatusOK);  // ⌃⌥V

    sendKeys({XK_Control_L, XK_Alt_L}, XK_s);
    ASSERT_TRUE(drainThroughSentinel());
    EXPECT_EQ(presses, (std::vector<std::uint32_t>{1, 99}));

    // With Caps Lock on the shortcut still works; the key without Alt does not fire it.
    sendKeys({}, XK_Caps_Lock);
    sendKeys({XK_Control_L, XK_Alt_L}, XK_s);
    sendKeys({XK_Control_L}, XK_s);
    ASSERT_TRUE(drainThroughSentinel());
    EXPECT_EQ(presses, (std::vector<std::uint32_t>{1, 99, 1, 99}));

    registrar->unregisterHotKey(*shelf.ref);
    sendKeys({XK_Control_L, XK_Alt_L}, XK_s);
    ASSERT_TRUE(drainThroughSentinel());
    EXPECT_EQ(presses, (std::vector<std::uint32_t>{1, 99, 1, 99, 99})) << "unregistered";
}

TEST_F(X11HotKeyRegistrarTest, AKeyHeldByAnotherClientIsRefusedWithoutAPartialGrab) {
    const KeyCode s = XKeysymToKeycode(client, XK_s);
    XGrabKey(client, s, ControlMask | Mod1Mask, DefaultRootWindow(client), False, GrabModeAsync, GrabModeAsync);
    XSync(client, False);

    auto registrar = makeRegistrar();
    const auto refused = registrar->registerHotKey(1, kControlOption, kShelf);
    EXPECT_EQ(refused.status, BadAccess);
    EXPECT_FALSE(refused.ref);

    // Once the other client lets go, the key can be had: the refusal left no grab of ours behind.
    XUngrabKey(client, s, ControlMask | Mod1Mask, DefaultRootWindow(client));
    XSync(client, False);
    EXPECT_EQ(registrar->registerHotKey(1, kControlOption, kShelf).status, HotKeyRegistrar::kStatusOK);
}

TEST(X11HotKeyRegistrarNoDisplayTest, EveryRegistrationAnswersUnavailable) {
    X11HotKeyRegistrar registrar([](auto) {}, ":4242");  // nothing listens there
    EXPECT_FALSE(registrar.isConnected());
    EXPECT_EQ(registrar.registerHotKey(1, kControlOption, kShelf).status, HotKeyRegistrar::kStatusUnavailable);
}

}  // namespace
