#include "Platform/Linux/X11InputGrab.h"

#include "Platform/Linux/X11Connection.h"
#include "IslandCore/Foundation/X11KeyMap.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <pthread.h>

#include <array>
#include <chrono>
#include <system_error>

namespace {

constexpr unsigned int kPointerMask = ButtonPressMask | ButtonReleaseMask;

bool isModifier(KeySym sym) {
    return (sym >= XK_Shift_L && sym <= XK_Hyper_R) || sym == XK_Mode_switch || sym == XK_ISO_Level3_Shift ||
           sym == XK_ISO_Level5_Shift || sym == XK_Num_Lock;
}

}  // namespace

X11InputGrab::X11InputGrab(Post post, const char* displayName)
    : post_(std::move(post)), connection_(X11Connection::open(displayName)) {
    if (!connection_) return;
    connection_->withDisplay([this](Display* display) {
        // A blank cursor: the pointer is hidden while the grab holds it.
        static const char empty[8] = {};
        const Pixmap bits = XCreateBitmapFromData(display, connection_->root(), empty, 8, 8);
        XColor black{};
        blank_ = XCreatePixmapCursor(display, bits, bits, &black, &black, 0, 0);
        XFreePixmap(display, bits);
        // Auto-repeat sends press after press without releases in between.
        Bool supported = False;
        XkbSetDetectableAutoRepeat(display, True, &supported);
    });
    connection_->start([this](Display*, XEvent& event) { onEvent(event); });
}

X11InputGrab::~X11InputGrab() {
    release();
    if (connection_ && blank_) connection_->withDisplay([this](Display* display) { XFreeCursor(display, blank_); });
}

int64_t X11InputGrab::positionalKeyCode(unsigned int x11KeyCode) {
    static const std::array<int16_t, 256> table = [] {
        std::array<int16_t, 256> codes{};
        codes.fill(-1);
        for (uint32_t positional = 0; positional < 128; ++positional)
            if (const auto x11 = X11KeyMap::x11KeyCode(positional); x11 && *x11 < 256 && codes[*x11] < 0)
                codes[*x11] = static_cast<int16_t>(positional);
        return codes;
    }();
    return x11KeyCode < table.size() ? table[x11KeyCode] : -1;
}

bool X11InputGrab::takeBoth(Display* display) {
    const Window root = connection_->root();
    if (XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess) return false;
    if (XGrabPointer(display, root, False, kPointerMask, GrabModeAsync, GrabModeAsync, None, blank_, CurrentTime) !=
        GrabSuccess) {
        // Both or neither; the round trip lets the keyboard go before the caller hears of the failure.
        XUngrabKeyboard(display, CurrentTime);
        XSync(display, False);
        return false;
    }
    XFlush(display);
    return true;
}

bool X11InputGrab::grab(std::function<void(const Event&)> onEvent) {
    if (!connection_ || held_) return held_;
    {
        std::lock_guard lock(mutex_);
        onEvent_ = std::make_shared<std::function<void(const Event&)>>(std::move(onEvent));
    }
    const bool taken = connection_->withDisplay([this](Display* display) {
        keysDown_.clear();
        return takeBoth(display);
    });
    if (!taken) {
        std::lock_guard lock(mutex_);
        onEvent_.reset();
        return false;
    }
    held_ = true;
    startKeeper();
    return true;
}

void X11InputGrab::release() {
    if (!connection_) return;
    {
        std::lock_guard lock(mutex_);
        onEvent_.reset();
    }
    if (!held_.exchange(false)) return;
    stopKeeper();
    connection_->withDisplay([](Display* display) {
        XUngrabPointer(display, CurrentTime);
        XUngrabKeyboard(display, CurrentTime);
        // A round trip, not a flush: once release() returns the server has let
        // go, so another client's grab that follows cannot find the input held.
        XSync(display, False);
    });
}

void X11InputGrab::startKeeper() {
    {
        std::lock_guard lock(keeperMutex_);
        keeperStop_ = false;
    }
    try {
        keeper_ = std::thread([this] { keepHolding(); });
        pthread_setname_np(keeper_.native_handle(), "korvid-grab");
    } catch (const std::system_error&) {
        // No thread to be had: the grab holds, but one the server broke stays broken.
    }
}

void X11InputGrab::stopKeeper() {
    {
        std::lock_guard lock(keeperMutex_);
        keeperStop_ = true;
    }
    keeperWake_.notify_all();
    if (keeper_.joinable()) keeper_.join();
}

void X11InputGrab::keepHolding() {
    // A grab ends when the server breaks it (another client's grab cannot, but
    // a VT switch or the server's own policy can): take it again while held.
    std::unique_lock lock(keeperMutex_);
    while (!keeperWake_.wait_for(lock, std::chrono::seconds(1), [this] { return keeperStop_; })) {
        lock.unlock();
        connection_->withDisplay([this](Display* display) {
            if (!held_) return;
            const Window root = connection_->root();
            XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
            XGrabPointer(display, root, False, kPointerMask, GrabModeAsync, GrabModeAsync, None, blank_, CurrentTime);
            XFlush(display);
        });
        lock.lock();
    }
}

void X11InputGrab::onEvent(XEvent& event) {
    Event out;
    switch (event.type) {
    case KeyPress: {
        const unsigned int code = event.xkey.keycode;
        const KeySym sym = XLookupKeysym(&event.xkey, 0);
        out.kind = isModifier(sym) ? Event::Kind::flagsChanged : Event::Kind::keyDown;
        out.keyCode = positionalKeyCode(code);
        out.isRepeat = !keysDown_.insert(code).second;
        break;
    }
    case KeyRelease: {
        const unsigned int code = event.xkey.keycode;
        const KeySym sym = XLookupKeysym(&event.xkey, 0);
        keysDown_.erase(code);
        out.kind = isModifier(sym) ? Event::Kind::flagsChanged : Event::Kind::keyUp;
        out.keyCode = positionalKeyCode(code);
        break;
    }
    case ButtonPress:
    case ButtonRelease: {
        const unsigned int button = event.xbutton.button;
        if (button >= 4 && button <= 7) {
            if (event.type == ButtonRelease) return;  // one scroll per wheel step
            out.kind = Event::Kind::scroll;
        } else {
            out.kind = event.type == ButtonPress ? Event::Kind::mouseDown : Event::Kind::mouseUp;
        }
        break;
    }
    default: return;
    }
    std::shared_ptr<std::function<void(const Event&)>> deliver;
    {
        std::lock_guard lock(mutex_);
        deliver = onEvent_;
    }
    if (!deliver) return;
    // Work already posted when the grab is released is dropped: release()
    // replaces the function, so a stale copy no longer matches.
    std::weak_ptr<std::function<void(const Event&)>> current = deliver;
    post_([this, current, out] {
        const auto still = current.lock();
        if (!still) return;
        std::shared_ptr<std::function<void(const Event&)>> now;
        {
            std::lock_guard lock(mutex_);
            now = onEvent_;
        }
        if (now == still) (*still)(out);
    });
}
