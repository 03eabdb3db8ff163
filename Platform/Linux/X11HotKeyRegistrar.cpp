#include "Platform/Linux/X11HotKeyRegistrar.h"

#include "Platform/Linux/X11Connection.h"
#include "IslandCore/Foundation/X11KeyMap.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

X11HotKeyRegistrar::X11HotKeyRegistrar(Post post, const char* displayName)
    : post_(std::move(post)), connection_(X11Connection::open(displayName)) {
    if (!connection_) return;
    // Grabbed keys reach the grabbing client whatever its event mask; nothing else is selected.
    connection_->withDisplay([this](Display* display) { readModifierMasks(display); });
    connection_->start([this](Display*, XEvent& event) { onEvent(event); });
}

X11HotKeyRegistrar::~X11HotKeyRegistrar() {
    connection_.reset();  // joins the event thread before the state goes
}

bool X11HotKeyRegistrar::isConnected() const { return connection_ && !connection_->isLost(); }

void X11HotKeyRegistrar::readModifierMasks(Display* display) {
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map) return;
    unsigned int super = 0, alt = 0, numLock = 0, scrollLock = 0;
    for (int modifier = 3; modifier < 8; ++modifier) {  // Mod1 ... Mod5
        for (int k = 0; k < map->max_keypermod; ++k) {
            const KeyCode code = map->modifiermap[modifier * map->max_keypermod + k];
            if (code == 0) continue;
            const KeySym sym = XkbKeycodeToKeysym(display, code, 0, 0);
            const unsigned int mask = 1u << modifier;
            if (sym == XK_Super_L || sym == XK_Super_R) super |= mask;
            if (sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L) alt |= mask;
            if (sym == XK_Num_Lock) numLock |= mask;
            if (sym == XK_Scroll_Lock) scrollLock |= mask;
        }
    }
    XFreeModifiermap(map);
    // Keep the usual assignments when the keymap does not say otherwise.
    if (super) superMask_ = super & -super;
    if (alt) altMask_ = alt & -alt;
    numLockMask_ = numLock ? (numLock & -numLock) : Mod2Mask;
    scrollLockMask_ = scrollLock & -scrollLock;
}

std::vector<unsigned int> X11HotKeyRegistrar::lockVariants() const {
    std::vector<unsigned int> locks{LockMask, numLockMask_};
    if (scrollLockMask_) locks.push_back(scrollLockMask_);
    std::vector<unsigned int> variants;
    for (unsigned int subset = 0; subset < (1u << locks.size()); ++subset) {
        unsigned int mask = 0;
        for (std::size_t i = 0; i < locks.size(); ++i)
            if (subset & (1u << i)) mask |= locks[i];
        variants.push_back(mask);
    }
    return variants;
}

HotKeyRegistrar::Result X11HotKeyRegistrar::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                           HotKeyID id) {
    if (!isConnected()) return {kStatusUnavailable, std::nullopt};
    const auto x11Code = X11KeyMap::x11KeyCode(keyCode);
    if (!x11Code) return {kStatusUnknownKey, std::nullopt};

    unsigned int mask = 0;
    if (modifiers & kControlMask) mask |= ControlMask;
    if (modifiers & kOptionMask) mask |= altMask_;
    if (modifiers & kShiftMask) mask |= ShiftMask;
    if (modifiers & kCommandMask) mask |= superMask_;

    const auto variants = lockVariants();
    const Window root = connection_->root();
    const int error = connection_->trapErrors([&](Display* display) {
        for (unsigned int locks : variants)
            XGrabKey(display, int(*x11Code), mask | locks, root, False, GrabModeAsync, GrabModeAsync);
    });
    if (error == X11Connection::kConnectionLost) return {kStatusUnavailable, std::nullopt};
    if (error != 0) {
        // Release whatever part of the grab did succeed; ungrabbing what we never held is harmless.
        connection_->trapErrors([&](Display* display) {
            for (unsigned int locks : variants) XUngrabKey(display, int(*x11Code), mask | locks, root);
        });
        return {error, std::nullopt};
    }
    std::lock_guard lock(stateMutex_);
    const std::int64_t ref = nextRef_++;
    grabs_.emplace(ref, Grab{*x11Code, mask, id});
    return {kStatusOK, ref};
}

void X11HotKeyRegistrar::unregisterHotKey(std::int64_t ref) {
    Grab grab{};
    {
        std::lock_guard lock(stateMutex_);
        auto it = grabs_.find(ref);
        if (it == grabs_.end()) return;
        grab = it->second;
        grabs_.erase(it);
    }
    if (!connection_) return;
    const auto variants = lockVariants();
    const Window root = connection_->root();
    connection_->trapErrors([&](Display* display) {
        for (unsigned int locks : variants) XUngrabKey(display, int(grab.keycode), grab.modifiers | locks, root);
    });
}

void X11HotKeyRegistrar::installPressHandler(PressHandler handler) {
    std::lock_guard lock(stateMutex_);
    handler_ = std::make_shared<PressHandler>(std::move(handler));
}

void X11HotKeyRegistrar::onEvent(XEvent& event) {
    if (event.type != KeyPress) return;
    unsigned int locks = LockMask | numLockMask_ | scrollLockMask_;
    const unsigned int state =
        event.xkey.state & ~locks & (ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask);
    std::shared_ptr<PressHandler> handler;
    std::optional<HotKeyID> id;
    {
        std::lock_guard lock(stateMutex_);
        for (const auto& [ref, grab] : grabs_) {
            if (grab.keycode == event.xkey.keycode && grab.modifiers == state) {
                id = grab.id;
                break;
            }
        }
        handler = handler_;
    }
    if (!id || !handler || !post_) return;
    post_([handler, id = *id] { (*handler)(id); });
}
