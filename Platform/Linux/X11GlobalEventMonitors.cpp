#include "Platform/Linux/X11GlobalEventMonitors.h"

#include "Platform/Linux/X11Connection.h"
#include "IslandCore/Foundation/X11KeyMap.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The application's window at or inside `top` (a child of the root): the one
// with WM_STATE, which a window manager sets on the windows it frames; `top`
// itself when none has it (an override-redirect window, or no window manager).
Window clientWindow(Display* display, Window top) {
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    std::vector<Window> level{top};
    // Frames hold their client a few windows deep; a window that is no frame
    // may have many children, of which a few dozen are looked at.
    int looked = 0;
    for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
        std::vector<Window> next;
        for (Window window : level) {
            if (++looked > 64) return top;
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            const bool has = XGetWindowProperty(display, window, wmState, 0, 0, False, AnyPropertyType, &type, &format,
                                                &count, &after, &data) == Success &&
                             type != 0;
            if (data) XFree(data);
            if (has) return window;
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned n = 0;
            if (XQueryTree(display, window, &root, &parent, &children, &n) && children) {
                next.insert(next.end(), children, children + n);
                XFree(children);
            }
        }
        level = std::move(next);
    }
    return top;
}

// The innermost window under the pointer inside `top` (a child of the root),
// a few levels deep at most.
Window innermostWindow(Display* display, Window top) {
    Window window = top;
    for (int depth = 0; depth < 8; ++depth) {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned buttons = 0;
        if (!XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &buttons) || child == 0) break;
        window = child;
    }
    return window;
}

// The windows whose UnmapNotify (real, or sent by their owner to withdraw
// them) waits in the queue and was made before the server ran request
// `request`, oldest first. Called while handling an event: what waits behind
// it was made after it. An event's serial is the last request of ours the
// server had run when it made the event, so an event made before `request`
// has a smaller one; the caller has read the reply to `request`, so all of
// them have arrived. Leaves the queue as it is.
std::vector<std::uint64_t> unmappedBefore(Display* display, unsigned long request) {
    struct Scan {
        unsigned long request;
        std::vector<std::uint64_t> windows;
    } scan{request, {}};
    // A predicate that takes nothing looks at every queued event once, and
    // at the events the server sent until now.
    XEvent unused;
    XCheckIfEvent(
        display, &unused,
        [](Display*, XEvent* event, XPointer argument) -> Bool {
            auto* found = reinterpret_cast<Scan*>(argument);
            if (event->type == UnmapNotify && event->xany.serial < found->request) {
                const auto window = static_cast<std::uint64_t>(event->xunmap.window);
                if (std::find(found->windows.begin(), found->windows.end(), window) == found->windows.end())
                    found->windows.push_back(window);
            }
            return False;
        },
        reinterpret_cast<XPointer>(&scan));
    return scan.windows;
}

}  // namespace

X11GlobalEventMonitors::X11GlobalEventMonitors(Post post, const char* displayName)
    : post_(std::move(post)), connection_(X11Connection::open(displayName)) {
    if (!connection_) return;
    const bool ready = connection_->withDisplay([this](Display* display) {
        int event = 0, error = 0;
        if (!XQueryExtension(display, "XInputExtension", &xiOpcode_, &event, &error)) return false;
        int major = 2, minor = 0;
        return XIQueryVersion(display, &major, &minor) == Success;
    });
    if (!ready) {
        connection_.reset();
        return;
    }
    connection_->start([this](Display* display, XEvent& event) { onEvent(display, event); });
}

void X11GlobalEventMonitors::updateSelection() {
    std::lock_guard selection(selectionMutex_);
    bool wanted = false;
    {
        std::lock_guard lock(state_->mutex);
        wanted = !state_->monitors.empty();
    }
    if (wanted == selected_ || !connection_) return;
    // Raw events are asked for only while someone listens: otherwise every
    // pointer move and key press would wake the event thread for nothing.
    connection_->withDisplay([wanted](Display* display) {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        if (wanted) {
            XISetMask(bits, XI_RawMotion);
            XISetMask(bits, XI_RawButtonPress);
            XISetMask(bits, XI_RawButtonRelease);
            XISetMask(bits, XI_RawKeyPress);
            XISetMask(bits, XI_RawKeyRelease);
        }
        XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
        XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
        // The root's children that go off screen (and the client windows
        // their owners withdraw, announced to the root), for telling which
        // windows went between a press and the look at the pointer.
        XSelectInput(display, DefaultRootWindow(display), wanted ? SubstructureNotifyMask : NoEventMask);
        // The selection is in force when this returns, before any input that follows.
        XSync(display, False);
    });
    selected_ = wanted;
    if (wanted) ++selections_;
}

X11GlobalEventMonitors::~X11GlobalEventMonitors() { connection_.reset(); }

bool X11GlobalEventMonitors::isAvailable() const { return connection_ && !connection_->isLost(); }

std::optional<EventMonitorBackend::Token> X11GlobalEventMonitors::addGlobalMonitor(EventMonitorMask mask,
                                                                                   GlobalHandler handler) {
    if (!isAvailable()) return std::nullopt;
    Token token = 0;
    {
        std::lock_guard lock(state_->mutex);
        token = next_++;
        state_->monitors.emplace(token, std::make_pair(mask, std::make_shared<GlobalHandler>(std::move(handler))));
    }
    updateSelection();
    return token;
}

void X11GlobalEventMonitors::removeMonitor(Token token) {
    {
        std::lock_guard lock(state_->mutex);
        state_->monitors.erase(token);
    }
    updateSelection();
}

void X11GlobalEventMonitors::onEvent(Display* display, XEvent& event) {
    if (event.type != GenericEvent || event.xcookie.extension != xiOpcode_) return;
    if (!XGetEventData(display, &event.xcookie)) return;
    const int type = event.xcookie.evtype;
    const auto* raw = static_cast<XIRawEvent*>(event.xcookie.data);
    const int detail = raw->detail;
    EventMonitorEvent out;
    // The server's time, which its core and XInput2 events of the same input carry too.
    out.timestamp = raw->time;
    XFreeEventData(display, &event.xcookie);

    switch (type) {
    case XI_RawButtonPress:
        if (detail == 1) {
            leftHeld_ = true;
            out.type = EventMonitorEventType::leftMouseDown;
        } else if (detail == 3) {
            rightHeld_ = true;
            out.type = EventMonitorEventType::rightMouseDown;
        } else if (detail >= 4 && detail <= 7) {
            out.type = EventMonitorEventType::scrollWheel;
            out.scrollDeltaY = detail == 4 ? 1 : detail == 5 ? -1 : 0;
            out.scrollDeltaX = detail == 7 ? 1 : detail == 6 ? -1 : 0;
        } else {
            return;
        }
        break;
    case XI_RawButtonRelease:
        if (detail == 1) {
            leftHeld_ = false;
            out.type = EventMonitorEventType::leftMouseUp;
        } else if (detail == 3) {
            rightHeld_ = false;
            out.type = EventMonitorEventType::rightMouseUp;
        } else {
            return;
        }
        break;
    case XI_RawMotion:
        out.type = leftHeld_    ? EventMonitorEventType::leftMouseDragged
                   : rightHeld_ ? EventMonitorEventType::rightMouseDragged
                                : EventMonitorEventType::mouseMoved;
        break;
    case XI_RawKeyPress:
        out.type = EventMonitorEventType::keyDown;
        out.keyCode = std::uint32_t(detail);
        // A press without a release in between is the key repeating.
        if (const unsigned generation = selections_.load(); generation != keysDownGeneration_) {
            keysDown_.clear();  // releases were not seen while nothing was selected
            keysDownGeneration_ = generation;
        }
        out.isARepeat = !keysDown_.insert(detail).second;
        describeKey(display, out);
        break;
    case XI_RawKeyRelease: keysDown_.erase(detail); return;
    default: return;
    }
    {
        std::lock_guard lock(state_->mutex);
        bool wanted = false;
        for (const auto& [token, entry] : state_->monitors) wanted = wanted || entry.first.contains(out.type);
        if (!wanted) return;
    }
    const bool press =
        out.type == EventMonitorEventType::leftMouseDown || out.type == EventMonitorEventType::rightMouseDown;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int buttons = 0;
    if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY, &buttons)) {
        out.x = rootX;
        out.y = rootY;
        if (child != 0 && press) {
            out.windowUnderPointer = clientWindow(display, child);
            out.innermostWindowUnderPointer = innermostWindow(display, child);
        }
    }
    if (press) {
        // The look ends with a round trip: the windows that went before the
        // server ran it went while the look was under way, and may have taken
        // the press although the look found another window (or one it could
        // no longer tell the client of).
        const unsigned long lookEnd = NextRequest(display);
        XSync(display, False);
        out.windowsHiddenSincePress = unmappedBefore(display, lookEnd);
    }
    if (!post_) return;

    const bool motion = type == XI_RawMotion;
    if (motion && pendingMotion_) {
        // Motion not yet delivered takes the newer position instead of queueing another event.
        std::lock_guard lock(pendingMotion_->mutex);
        if (!pendingMotion_->delivered && pendingMotion_->event.type == out.type) {
            pendingMotion_->event = out;
            return;
        }
    }
    if (!motion) {
        pendingMotion_.reset();  // later motion must not overtake this event
        post_([state = state_, out] { deliver(state, out); });
        return;
    }
    auto slot = std::make_shared<MotionSlot>();
    slot->event = out;
    pendingMotion_ = slot;
    post_([state = state_, slot] {
        EventMonitorEvent latest;
        {
            std::lock_guard lock(slot->mutex);
            slot->delivered = true;
            latest = slot->event;
        }
        deliver(state, latest);
    });
}

void X11GlobalEventMonitors::describeKey(Display* display, EventMonitorEvent& event) {
    if (event.keyCode >= 8)
        if (auto positional = X11KeyMap::keyCodeForEvdev(event.keyCode - 8)) event.positionalKeyCode = *positional;
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return;
    const unsigned mods = state.mods;
    // Control plays Command's part on this desktop; Super plays Control's.
    if (mods & ControlMask) event.modifierFlags |= EventModifierFlag::command;
    if (mods & ShiftMask) event.modifierFlags |= EventModifierFlag::shift;
    if (mods & Mod1Mask) event.modifierFlags |= EventModifierFlag::option;
    if (mods & Mod4Mask) event.modifierFlags |= EventModifierFlag::control;
    // What the key types in the current group with no modifier held.
    const KeySym symbol = XkbKeycodeToKeysym(display, KeyCode(event.keyCode), state.group, 0);
    if (symbol == NoSymbol) return;
    char utf8[8] = {};
    const int length = xkb_keysym_to_utf8(xkb_keysym_t(symbol), utf8, sizeof utf8);
    // Control characters (Return, Tab, Escape…) are no text.
    if (length > 1 && static_cast<unsigned char>(utf8[0]) >= 0x20 && utf8[0] != 0x7f)
        event.charactersIgnoringModifiers = std::string(utf8);
}

void X11GlobalEventMonitors::deliver(const std::shared_ptr<State>& state, const EventMonitorEvent& event) {
    std::vector<std::shared_ptr<GlobalHandler>> handlers;
    {
        std::lock_guard lock(state->mutex);
        for (const auto& [token, entry] : state->monitors)
            if (entry.first.contains(event.type)) handlers.push_back(entry.second);
    }
    for (const auto& handler : handlers) (*handler)(event);
}
