#include "Platform/Linux/X11PanelWindows.h"

#include "Platform/Linux/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shapeconst.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr long kNetWmStateAdd = 1;
constexpr long kSourceApplication = 1;
constexpr unsigned long kAllDesktops = 0xFFFFFFFF;

void sendToWindowManager(Display* display, Window window, Atom type, long l0, long l1, long l2) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = kSourceApplication;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

std::vector<Atom> atomList(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> atoms;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_ATOM && format == 32 && data) {
        const auto* values = reinterpret_cast<const Atom*>(data);  // format 32 is delivered as longs
        atoms.assign(values, values + count);
    }
    if (data) XFree(data);
    return atoms;
}

struct FloatAtoms {
    Atom state, desktop, above, sticky, skipTaskbar, skipPager;

    explicit FloatAtoms(Display* display)
        : state(XInternAtom(display, "_NET_WM_STATE", False)),
          desktop(XInternAtom(display, "_NET_WM_DESKTOP", False)),
          above(XInternAtom(display, "_NET_WM_STATE_ABOVE", False)),
          sticky(XInternAtom(display, "_NET_WM_STATE_STICKY", False)),
          skipTaskbar(XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False)),
          skipPager(XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)) {}
};

// A mapped window belongs to the window manager: ask it.
void requestFloating(Display* display, Window window) {
    const FloatAtoms a(display);
    sendToWindowManager(display, window, a.state, kNetWmStateAdd, static_cast<long>(a.above),
                        static_cast<long>(a.sticky));
    sendToWindowManager(display, window, a.state, kNetWmStateAdd, static_cast<long>(a.skipTaskbar),
                        static_cast<long>(a.skipPager));
    sendToWindowManager(display, window, a.desktop, static_cast<long>(kAllDesktops), kSourceApplication, 0);
}

// An unmapped window: the window manager reads these when it takes the window over.
void writeFloatingState(Display* display, Window window) {
    const FloatAtoms a(display);
    std::vector<Atom> atoms = atomList(display, window, a.state);
    for (Atom wanted : {a.above, a.sticky, a.skipTaskbar, a.skipPager})
        if (std::find(atoms.begin(), atoms.end(), wanted) == atoms.end()) atoms.push_back(wanted);
    XChangeProperty(display, window, a.state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
    const unsigned long all = kAllDesktops;
    XChangeProperty(display, window, a.desktop, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&all), 1);
}

bool supportsSticky(Display* display) {
    const std::vector<Atom> supported =
        atomList(display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTED", False));
    return std::find(supported.begin(), supported.end(), XInternAtom(display, "_NET_WM_STATE_STICKY", False)) !=
           supported.end();
}

// Adds the sticky state to a managed window's states when its window manager
// keeps stickiness only as the all-desktops desktop.
void markSticky(Display* display, Window window) {
    const FloatAtoms a(display);
    std::vector<Atom> atoms = atomList(display, window, a.state);
    if (std::find(atoms.begin(), atoms.end(), a.sticky) != atoms.end() || supportsSticky(display)) return;
    atoms.push_back(a.sticky);
    XChangeProperty(display, window, a.state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
}

// The selection a compositing manager of the screen owns while it runs.
Atom compositorSelection(Display* display, int screen) {
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    return XInternAtom(display, name.c_str(), False);
}

bool compositing(Display* display, int screen) {
    return XGetSelectionOwner(display, compositorSelection(display, screen)) != None;
}

// The number of the window's screen; none when the window is gone.
std::optional<int> screenOf(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || !attributes.screen) return std::nullopt;
    return XScreenNumberOfScreen(attributes.screen);
}

std::vector<XRectangle> toX(const std::vector<PanelWindows::PixelRect>& rects) {
    std::vector<XRectangle> xrects;
    for (const PanelWindows::PixelRect& r : rects) {
        if (r.width <= 0 || r.height <= 0) continue;
        const auto clampShort = [](std::int32_t v) { return static_cast<short>(std::clamp(v, -32768, 32767)); };
        const auto clampUnsigned = [](std::int32_t v) { return static_cast<unsigned short>(std::min(v, 65535)); };
        xrects.push_back({clampShort(r.x), clampShort(r.y), clampUnsigned(r.width), clampUnsigned(r.height)});
    }
    return xrects;
}

void setRegion(Display* display, Window window, int kind, std::vector<XRectangle> rects) {
    const XserverRegion region = XFixesCreateRegion(display, rects.data(), static_cast<int>(rects.size()));
    XFixesSetWindowShapeRegion(display, window, kind, 0, 0, region);
    XFixesDestroyRegion(display, region);
}

// The window's visible area: all of it where a compositing manager blends
// its edges (None removes the bounding shape), else the input area and what
// is shown beside it.
void setBounding(Display* display, Window window, const std::vector<PanelWindows::PixelRect>& input,
                 const std::vector<PanelWindows::PixelRect>& shown, bool compositing) {
    if (compositing) {
        XFixesSetWindowShapeRegion(display, window, ShapeBounding, 0, 0, None);
        return;
    }
    std::vector<XRectangle> visible = toX(input);
    const std::vector<XRectangle> beside = toX(shown);
    visible.insert(visible.end(), beside.begin(), beside.end());
    setRegion(display, window, ShapeBounding, std::move(visible));
}

// Compositors of the compton family read 0 here as "no shadow under this window".
void markShadowless(Display* display, Window window) {
    const unsigned long none = 0;
    XChangeProperty(display, window, XInternAtom(display, "_COMPTON_SHADOW", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&none), 1);
}

// A compositor that draws shadows only under windows without an alpha
// channel (xcompmgr -c) may size one for the frame round a translucent window
// when the window manager configures the frame before mapping it, before the
// compositor has looked at its visual, and it keeps that shadow until the
// frame's size changes. Once the window is on screen it is made a step wider
// and back, so the shadow is dropped and not made again. The step is the
// window's resize increment: window managers keep a window's size to its base
// size plus whole increments (a toolkit that scales by 1.5 asks for steps of
// 2 pixels), and a smaller step would leave the frame as it was.
// Answers the size the window goes back to, none when it is left alone.
std::optional<std::pair<int, int>> dropEarlyShadow(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.depth != 32 || !attributes.screen ||
        !compositing(display, XScreenNumberOfScreen(attributes.screen)))
        return std::nullopt;
    const auto width = static_cast<unsigned>(attributes.width), height = static_cast<unsigned>(attributes.height);
    XSizeHints hints{};
    long supplied = 0;
    unsigned step = 1;
    if (XGetWMNormalHints(display, window, &hints, &supplied) && (hints.flags & PResizeInc) && hints.width_inc > 0)
        step = static_cast<unsigned>(hints.width_inc);
    // Narrower instead where the window may not grow.
    const bool grows = !(hints.flags & PMaxSize) || hints.max_width <= 0 ||
                       width + step <= static_cast<unsigned>(hints.max_width) || width <= step;
    XResizeWindow(display, window, grows ? width + step : width - step, height);
    XResizeWindow(display, window, width, height);
    return std::pair{attributes.width, attributes.height};
}

// How far round a window a compositor's shadow may reach, in pixels.
constexpr int kShadowReach = 128;

// A compositor that is behind with its events may already have drawn that
// early shadow round the frame when it learns of the nudge. Dropping the
// shadow redraws only the frame's own area, so the shadow's edges stay on
// screen outside it. A compositor redraws the area of any top-level window
// that is configured, mapped or not: an unmapped window of ours is laid over
// the window and its surroundings and taken back, and the compositor redraws
// all of it, now without the shadow. The window is never mapped, takes no
// input and is not seen by the window manager.
// `covers` holds that window of each screen, by its root.
void redrawAround(Display* display, Window window, std::map<unsigned long, unsigned long>& covers) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || !attributes.root) return;
    int x = 0, y = 0;
    Window child = None;
    if (!XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child)) return;
    Window& cover = covers[attributes.root];
    if (cover == None) {
        XSetWindowAttributes unmanaged{};
        unmanaged.override_redirect = True;
        cover = XCreateWindow(display, attributes.root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent,
                              CWOverrideRedirect, &unmanaged);
    }
    XMoveResizeWindow(display, cover, x - kShadowReach, y - kShadowReach,
                      static_cast<unsigned>(attributes.width + 2 * kShadowReach),
                      static_cast<unsigned>(attributes.height + 2 * kShadowReach));
    XMoveResizeWindow(display, cover, -1, -1, 1, 1);
}

// The window's parent when it is a frame of the window manager's, else None.
Window frameOf(Display* display, Window window) {
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return None;
    if (children) XFree(children);
    return parent == root ? None : parent;
}

}  // namespace

X11PanelWindows::X11PanelWindows(Post post, const char* displayName)
    : post_(std::move(post)), connection_(X11Connection::open(displayName)) {
    if (!connection_) return;
    const bool ready = connection_->withDisplay([this](Display* display) {
        int errorBase = 0, major = 2, minor = 0;
        if (!XFixesQueryExtension(display, &fixesEventBase_, &errorBase) ||
            !XFixesQueryVersion(display, &major, &minor) || major < 2)
            return false;
        // Watched before it is read, so that no change falls between the two.
        for (int screen = 0; screen < ScreenCount(display); ++screen) {
            const Atom selection = compositorSelection(display, screen);
            XFixesSelectSelectionInput(display, RootWindow(display, screen), selection,
                                       XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                           XFixesSelectionClientCloseNotifyMask);
            compositorSelections_.push_back(selection);
            compositing_.push_back(compositing(display, screen));
        }
        defaultScreenCompositing_ = compositing_[static_cast<size_t>(DefaultScreen(display))];
        return true;
    });
    if (!ready) {
        connection_.reset();
        return;
    }
    connection_->start([this](Display* display, XEvent& event) {
        if (event.type == fixesEventBase_ + XFixesSelectionNotify) {
            const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
            const auto known = std::find(compositorSelections_.begin(), compositorSelections_.end(), notify.selection);
            if (known != compositorSelections_.end())
                followCompositor(display, static_cast<int>(known - compositorSelections_.begin()));
        } else if (event.type == MapNotify && floating_.count(event.xmap.window)) {
            const Window window = event.xmap.window;
            requestFloating(display, window);
            // The window is on screen once its frame is mapped too. The frame
            // is watched before the window's state is read, so that its
            // mapping cannot fall between the two unseen.
            const Window frame = frameOf(display, window);
            if (frame != None) {
                framed_[frame] = window;
                XSelectInput(display, frame, StructureNotifyMask);
            }
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
                if (frame != None) {
                    framed_.erase(frame);
                    XSelectInput(display, frame, NoEventMask);
                }
                nudge(display, window);
            }
            XFlush(display);
        } else if (event.type == MapNotify && framed_.count(event.xmap.window)) {
            const Window window = framed_[event.xmap.window];
            framed_.erase(event.xmap.window);
            XSelectInput(display, event.xmap.window, NoEventMask);
            if (floating_.count(window)) nudge(display, window);
            XFlush(display);
        } else if (event.type == PropertyNotify && floating_.count(event.xproperty.window) &&
                   event.xproperty.atom == XInternAtom(display, "_NET_WM_STATE", False)) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, event.xproperty.window, &attributes) &&
                attributes.map_state != IsUnmapped) {
                markSticky(display, event.xproperty.window);
                XFlush(display);
            }
        } else if (event.type == ConfigureNotify && !event.xconfigure.send_event &&
                   nudged_.count(event.xconfigure.window)) {
            // The window manager resizes the frame before the window when it
            // narrows it, so the window back at its size means the frame is too.
            Nudge& nudge = nudged_[event.xconfigure.window];
            if (event.xconfigure.width != nudge.width || event.xconfigure.height != nudge.height) {
                nudge.resized = true;
            } else if (nudge.resized) {
                nudged_.erase(event.xconfigure.window);
                redrawAround(display, event.xconfigure.window, covers_);
                XFlush(display);
            }
        } else if (event.type == DestroyNotify) {
            nudged_.erase(event.xdestroywindow.window);
            floating_.erase(event.xdestroywindow.window);
            framed_.erase(event.xdestroywindow.window);
            shapes_.erase(event.xdestroywindow.window);
        }
    });
}

X11PanelWindows::~X11PanelWindows() {
    connection_.reset();  // joins the event thread
    alive_.expire();
}

void X11PanelWindows::nudge(Display* display, unsigned long window) {
    if (const auto size = dropEarlyShadow(display, window)) nudged_[window] = {size->first, size->second, false};
}

void X11PanelWindows::followCompositor(Display* display, int screen) {
    const auto index = static_cast<size_t>(screen);
    const bool now = compositing(display, screen);
    if (now == compositing_[index]) return;
    compositing_[index] = now;
    if (screen == DefaultScreen(display)) defaultScreenCompositing_ = now;
    for (const auto& [window, shape] : shapes_)
        if (shape.screen == screen) setBounding(display, window, shape.input, shape.shown, now);
    XFlush(display);
    if (!post_) return;
    AliveToken::Guard alive = alive_.guard();
    post_([alive, subject = compositingChanged_] {
        if (alive) subject.send(std::monostate{});
    });
}

bool X11PanelWindows::keepAboveOnAllWorkspaces(WindowId id) {
    if (!connection_) return false;
    const auto window = static_cast<Window>(id);
    const int error = connection_->trapErrors([this, window](Display* display) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, window, &attributes)) return;
        if (floating_.insert(window).second) XSelectInput(display, window, StructureNotifyMask | PropertyChangeMask);
        markShadowless(display, window);
        if (attributes.map_state == IsUnmapped)
            writeFloatingState(display, window);
        else
            requestFloating(display, window);
    });
    return error == 0;
}

void X11PanelWindows::setShape(WindowId id, const std::vector<PixelRect>& input, const std::vector<PixelRect>& shown) {
    if (!connection_) return;
    const auto window = static_cast<Window>(id);
    connection_->withDisplay([&](Display* display) {
        auto known = shapes_.find(window);
        if (known == shapes_.end()) {
            // Its destruction ends its entry (a floating window is watched already).
            if (!floating_.count(window)) XSelectInput(display, window, StructureNotifyMask);
            const int screen = screenOf(display, window).value_or(DefaultScreen(display));
            known = shapes_.emplace(window, Shape{screen, {}, {}}).first;
        }
        Shape& shape = known->second;
        shape.input = input;
        shape.shown = shown;
        setRegion(display, window, ShapeInput, toX(input));
        setBounding(display, window, input, shown, compositing_[static_cast<size_t>(shape.screen)]);
        XFlush(display);
    });
}

bool X11PanelWindows::focus(WindowId id) {
    if (!connection_) return false;
    const auto window = static_cast<Window>(id);
    bool viewable = false;
    const int error = connection_->trapErrors([&](Display* display) {
        XWindowAttributes attributes{};
        viewable = XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
        if (viewable) XSetInputFocus(display, window, RevertToParent, CurrentTime);
    });
    return viewable && error == 0;
}

bool X11PanelWindows::isCompositing() { return connection_ && defaultScreenCompositing_; }
