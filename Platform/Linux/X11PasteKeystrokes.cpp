#include "Platform/Linux/X11PasteKeystrokes.h"

#include "Platform/Linux/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <vector>

namespace {

// The evdev V key as an X keycode, for a keymap without a "v" anywhere.
constexpr KeyCode kFallbackV = 47 + 8;

std::optional<long> windowPID(Display* display, Window window) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::optional<long> pid;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining,
                           &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 1 && data)
        pid = static_cast<long>(reinterpret_cast<const unsigned long*>(data)[0] & 0xFFFFFFFFul);
    if (data) XFree(data);
    return pid;
}

Window activeWindow(Display* display) {
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    Window window = None;
    if (XGetWindowProperty(display, DefaultRootWindow(display), active, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &remaining, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        window = static_cast<Window>(reinterpret_cast<const unsigned long*>(data)[0]);
    if (data) XFree(data);
    return window;
}

// The keycodes of the modifier keys that are down now.
std::vector<KeyCode> heldModifiers(Display* display) {
    std::vector<KeyCode> held;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map) return held;
    for (int i = 0; i < 8 * map->max_keypermod; ++i) {
        const KeyCode code = map->modifiermap[i];
        if (code == 0 || !(keys[code / 8] & (1 << (code % 8)))) continue;
        bool seen = false;
        for (KeyCode other : held) seen = seen || other == code;
        if (!seen) held.push_back(code);
    }
    XFreeModifiermap(map);
    return held;
}

}  // namespace

X11PasteKeystrokes::X11PasteKeystrokes(const char* displayName) : connection_(X11Connection::open(displayName)) {
    if (!connection_) return;
    trusted_ = connection_->withDisplay([](Display* display) {
        int event = 0, error = 0, major = 0, minor = 0;
        return XTestQueryExtension(display, &event, &error, &major, &minor) == True;
    });
}

X11PasteKeystrokes::~X11PasteKeystrokes() = default;

std::optional<FocusedWindow> X11PasteKeystrokes::focusedWindow() {
    if (!connection_) return std::nullopt;
    return connection_->withDisplay([](Display* display) -> std::optional<FocusedWindow> {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        if (focus == None || focus == PointerRoot || focus == DefaultRootWindow(display)) focus = activeWindow(display);
        // Toolkits focus a child of their top-level window: walk up to the client that names its class.
        for (Window window = focus; window != None && window != DefaultRootWindow(display);) {
            XClassHint hint{};
            if (XGetClassHint(display, window, &hint)) {
                FocusedWindow out;
                out.wmClassInstance = hint.res_name ? hint.res_name : "";
                out.wmClassClass = hint.res_class ? hint.res_class : "";
                if (hint.res_name) XFree(hint.res_name);
                if (hint.res_class) XFree(hint.res_class);
                out.ours = windowPID(display, window) == static_cast<long>(::getpid());
                return out;
            }
            Window root = None, parent = None;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, window, &root, &parent, &children, &count)) break;
            if (children) XFree(children);
            window = parent;
        }
        return std::nullopt;
    });
}

bool X11PasteKeystrokes::post(PasteChord chord) {
    if (!trusted_ || chord == PasteChord::none) return false;
    return connection_->withDisplay([chord](Display* display) {
        KeyCode v = XKeysymToKeycode(display, XK_v);
        if (v == 0) v = kFallbackV;
        const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
        const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
        if (control == 0 || (chord == PasteChord::controlShiftV && shift == 0)) return false;

        const std::vector<KeyCode> held = heldModifiers(display);
        for (KeyCode code : held) XTestFakeKeyEvent(display, code, False, CurrentTime);
        XTestFakeKeyEvent(display, control, True, CurrentTime);
        if (chord == PasteChord::controlShiftV) XTestFakeKeyEvent(display, shift, True, CurrentTime);
        XTestFakeKeyEvent(display, v, True, CurrentTime);
        XTestFakeKeyEvent(display, v, False, CurrentTime);
        if (chord == PasteChord::controlShiftV) XTestFakeKeyEvent(display, shift, False, CurrentTime);
        XTestFakeKeyEvent(display, control, False, CurrentTime);

        for (KeyCode code : held) XTestFakeKeyEvent(display, code, True, CurrentTime);
        XSync(display, False);
        return true;
    });
}
