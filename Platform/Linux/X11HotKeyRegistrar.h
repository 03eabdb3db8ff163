#pragma once

// Global hot keys on X11: each combination is grabbed on the root window,
// once for every combination of the lock modifiers (Caps Lock, Num Lock,
// Scroll Lock) so that they do not stop a shortcut from working. Command maps
// to Super, option to Alt. Presses arrive on the connection's event thread
// and are handed to `post`, which must run them on the main queue.
//
// Without a reachable display, and after the server has gone away, every
// registration answers kStatusUnavailable.
// A combination that another client holds answers the X error code (BadAccess, 10).

#include "Platform/HotKeyRegistrar.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class X11Connection;
struct _XDisplay;
union _XEvent;

class X11HotKeyRegistrar final : public HotKeyRegistrar {
public:
    using Post = std::function<void(std::function<void()>)>;

    // Opens its own connection to `displayName` (nullptr: $DISPLAY).
    explicit X11HotKeyRegistrar(Post post, const char* displayName = nullptr);
    ~X11HotKeyRegistrar() override;

    Result registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) override;
    void unregisterHotKey(std::int64_t ref) override;
    void installPressHandler(PressHandler handler) override;

    // False without a server, and once the server has gone away.
    bool isConnected() const;

private:
    struct Grab {
        unsigned int keycode;
        unsigned int modifiers;  // X modifier mask without lock bits
        HotKeyID id;
    };

    void onEvent(_XEvent& event);
    void readModifierMasks(_XDisplay* display);
    std::vector<unsigned int> lockVariants() const;

    Post post_;
    std::unique_ptr<X11Connection> connection_;
    // X modifier masks, read from the server's modifier map (Mod4, Mod1, Mod2 when it says nothing).
    unsigned int superMask_ = 1u << 6;
    unsigned int altMask_ = 1u << 3;
    unsigned int numLockMask_ = 1u << 4;
    unsigned int scrollLockMask_ = 0;

    std::mutex stateMutex_;  // guards grabs_ and handler_, read on the event thread
    std::map<std::int64_t, Grab> grabs_;
    std::shared_ptr<PressHandler> handler_;
    std::int64_t nextRef_ = 1;
};
