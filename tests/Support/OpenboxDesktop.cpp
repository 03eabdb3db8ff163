#include "tests/Support/OpenboxDesktop.h"

#include "tests/Support/Eventually.h"

#include <array>

#include <csignal>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::optional<fs::path> OpenboxDesktop::findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const fs::path candidate = fs::path(std::string(rest.substr(0, colon))) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

OpenboxDesktop::OpenboxDesktop(const std::string& screen) : server_(screen) {
    if (!server_.running()) {
        failure_ = "no private X server: " + server_.failure();
        return;
    }
    const auto openbox = findProgram("openbox");
    if (!openbox) {
        failure_ = "needs openbox (scripts/setup installs it)";
        return;
    }
    std::string pattern = (fs::temp_directory_path() / "korvid-desktop-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        failure_ = "no temporary folder";
        return;
    }
    home_ = pattern;
    client_ = XOpenDisplay(server_.display().c_str());
    if (!client_) {
        failure_ = "cannot connect to the private X server";
        return;
    }
    ChildProcessOptions options;
    options.executable = *openbox;
    options.arguments = {"--sm-disable"};
    options.environment = {{"DISPLAY", server_.display()},
                           {"HOME", home_.string()},
                           {"XDG_CONFIG_HOME", (home_ / "config").string()},
                           {"XDG_CACHE_HOME", (home_ / "cache").string()}};
    std::error_code error;
    wm_ = ChildProcess::spawn(options, error);
    if (!wm_) {
        failure_ = "openbox could not be started: " + error.message();
        return;
    }
    // The window manager is up once it names its check window on the root
    // window; windows mapped before then may be left unmanaged.
    const Atom check = XInternAtom(client_, "_NET_SUPPORTING_WM_CHECK", False);
    ready_ = eventually(
        [&] {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, rest = 0;
            unsigned char* data = nullptr;
            const bool found = XGetWindowProperty(client_, DefaultRootWindow(client_), check, 0, 1, False, XA_WINDOW,
                                                  &type, &format, &count, &rest, &data) == Success &&
                               count == 1;
            if (data) XFree(data);
            return found;
        },
        20s);
    // openbox drops map requests made while it is still starting up: a probe
    // window is mapped until the window manager shows one.
    ready_ = ready_ && eventually(
                           [&] {
                               Window probe =
                                   XCreateSimpleWindow(client_, DefaultRootWindow(client_), 0, 0, 10, 10, 0, 0, 0);
                               XMapWindow(client_, probe);
                               XSync(client_, False);
                               const bool shown = eventually(
                                   [&] {
                                       XWindowAttributes attributes;
                                       return XGetWindowAttributes(client_, probe, &attributes) &&
                                              attributes.map_state == IsViewable;
                                   },
                                   1s);
                               XDestroyWindow(client_, probe);
                               XSync(client_, False);
                               return shown;
                           },
                           20s);
    if (!ready_) failure_ = "openbox did not start";
}

OpenboxDesktop::~OpenboxDesktop() {
    if (client_) XCloseDisplay(client_);
    compositor_.reset();
    wm_.reset();
    // Never throws: a helper of a program under test may still be writing there.
    std::error_code ignored;
    if (!home_.empty()) fs::remove_all(home_, ignored);
}

std::map<std::string, std::optional<std::string>> OpenboxDesktop::programEnvironment() const {
    return {{"DISPLAY", display()},
            {"QT_QPA_PLATFORM", "xcb"},
            {"QT_SCALE_FACTOR", std::nullopt},
            {"HOME", home_.string()},
            {"XDG_CONFIG_HOME", (home_ / "config").string()},
            {"XDG_CACHE_HOME", (home_ / "cache").string()}};
}

void OpenboxDesktop::setTextScale(int dpi) {
    const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    XChangeProperty(client_, DefaultRootWindow(client_), XInternAtom(client_, "RESOURCE_MANAGER", False), XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()), int(resources.size()));
    XSync(client_, False);
}

void OpenboxDesktop::setWallpaper(std::uint32_t colour) {
    // The screens are TrueColor at depth 24: a pixel value is its RGB.
    const Window root = DefaultRootWindow(client_);
    XSetWindowBackground(client_, root, colour);
    XClearWindow(client_, root);
    const Pixmap wallpaper =
        XCreatePixmap(client_, root, 1, 1, unsigned(DefaultDepth(client_, DefaultScreen(client_))));
    GC gc = XCreateGC(client_, wallpaper, 0, nullptr);
    XSetForeground(client_, gc, colour);
    XFillRectangle(client_, wallpaper, gc, 0, 0, 1, 1);
    XFreeGC(client_, gc);
    XChangeProperty(client_, root, XInternAtom(client_, "_XROOTPMAP_ID", False), XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&wallpaper), 1);
    XSync(client_, False);
}

unsigned long OpenboxDesktop::makeWindow(int width, int height, std::int32_t pid, const char* title,
                                         std::uint32_t background) {
    // The screens are TrueColor at depth 24: a pixel value is its RGB.
    Window w = XCreateSimpleWindow(client_, DefaultRootWindow(client_), 0, 0, width, height, 0, 0, background);
    XStoreName(client_, w, title);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;  // takes the focus, so the window manager activates it
    XSetWMHints(client_, w, &hints);
    const long pidValue = pid;
    XChangeProperty(client_, w, XInternAtom(client_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pidValue), 1);
    XMapWindow(client_, w);
    XSync(client_, False);
    eventually(
        [&] {
            XWindowAttributes attributes;
            return XGetWindowAttributes(client_, w, &attributes) && attributes.map_state == IsViewable;
        },
        20s);
    return w;
}

void OpenboxDesktop::sendToRoot(unsigned long window, const char* message, std::array<long, 5> data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(client_, message, False);
    event.xclient.format = 32;
    for (size_t i = 0; i < data.size(); ++i) event.xclient.data.l[i] = data[i];
    XSendEvent(client_, DefaultRootWindow(client_), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(client_, False);
}

void OpenboxDesktop::movePointer(int x, int y) {
    XTestFakeMotionEvent(client_, -1, x, y, CurrentTime);
    XSync(client_, False);
}

void OpenboxDesktop::click(int button) {
    XTestFakeButtonEvent(client_, static_cast<unsigned>(button), True, CurrentTime);
    XTestFakeButtonEvent(client_, static_cast<unsigned>(button), False, CurrentTime);
    XSync(client_, False);
}

unsigned long OpenboxDesktop::activeWindow() const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, rest = 0;
    unsigned char* data = nullptr;
    unsigned long window = 0;
    if (XGetWindowProperty(client_, DefaultRootWindow(client_), XInternAtom(client_, "_NET_ACTIVE_WINDOW", False), 0, 1,
                           False, XA_WINDOW, &type, &format, &count, &rest, &data) == Success &&
        data && count == 1 && format == 32)
        window = *reinterpret_cast<unsigned long*>(data);  // 32-bit items arrive as longs
    if (data) XFree(data);
    return window;
}

std::optional<std::vector<unsigned long>> OpenboxDesktop::managedWindows() const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, rest = 0;
    unsigned char* data = nullptr;
    std::optional<std::vector<unsigned long>> windows;
    if (XGetWindowProperty(client_, DefaultRootWindow(client_), XInternAtom(client_, "_NET_CLIENT_LIST", False), 0,
                           1024, False, XA_WINDOW, &type, &format, &count, &rest, &data) == Success &&
        type == XA_WINDOW && format == 32) {
        const auto* listed = reinterpret_cast<const unsigned long*>(data);  // 32-bit items arrive as longs
        windows.emplace(listed, listed + count);
    }
    if (data) XFree(data);
    return windows;
}

unsigned long OpenboxDesktop::focusWindow() const {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(client_, &focus, &revert);
    return focus == PointerRoot ? 0 : focus;
}

bool OpenboxDesktop::startCompositor(bool shadows) {
    const auto xcompmgr = findProgram("xcompmgr");
    if (!ready_ || !xcompmgr) return false;
    ChildProcessOptions options;
    options.executable = *xcompmgr;
    if (shadows) options.arguments = {"-c"};
    options.environment = {{"DISPLAY", server_.display()}};
    std::error_code error;
    compositor_ = ChildProcess::spawn(options, error);
    if (!compositor_) return false;
    const Atom selection = XInternAtom(client_, "_NET_WM_CM_S0", False);
    return eventually([&] { return XGetSelectionOwner(client_, selection) != None; }, 20s);
}

bool OpenboxDesktop::stopCompositor() {
    if (compositor_) compositor_->signal(SIGKILL);
    compositor_.reset();
    const Atom selection = XInternAtom(client_, "_NET_WM_CM_S0", False);
    return eventually([&] { return XGetSelectionOwner(client_, selection) == None; }, 20s);
}

void OpenboxDesktop::activate(unsigned long window) { sendToRoot(window, "_NET_ACTIVE_WINDOW", {2}); }

void OpenboxDesktop::setFullscreen(unsigned long window, bool fullscreen) {
    const long state = static_cast<long>(XInternAtom(client_, "_NET_WM_STATE_FULLSCREEN", False));
    sendToRoot(window, "_NET_WM_STATE", {fullscreen ? 1 : 0, state, 0, 1});
}
