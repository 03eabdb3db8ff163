#include "Platform/Linux/X11WindowList.h"

#include "Platform/Linux/X11Connection.h"
#include "Platform/Linux/X11Text.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <unistd.h>

struct X11WindowList::Atoms {
    Atom clientListStacking, clientList, pid, windowType, typeNormal, typeDesktop, typeDock, state, stateHidden;
    Atom utf8String, netWMName, gtkApplicationID, kdeDesktopFile, wmDesktop, currentDesktop;
};

namespace {

constexpr long kTitleBytes = 16384;

// The 32-bit items of a window property of the given type (Xlib hands them
// over as longs); none when the property is absent or of another type.
std::optional<std::vector<unsigned long>> property(Display* display, Window window, Atom name, Atom type) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const int rc = XGetWindowProperty(display, window, name, 0, LONG_MAX / 4, False, type, &actualType, &actualFormat,
                                      &count, &remaining, &data);
    std::optional<std::vector<unsigned long>> items;
    if (rc == Success && actualType == type && actualFormat == 32 && data) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.emplace(values, values + count);
    }
    if (data) XFree(data);
    return items;
}

bool holds(const std::optional<std::vector<unsigned long>>& items, Atom atom) {
    return items && std::find(items->begin(), items->end(), atom) != items->end();
}

std::string lowercased(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Whether a WM_CLIENT_MACHINE names this computer: the same host name, a
// full name against a short one compared by their first labels.
bool isThisMachine(std::string_view machine, const std::string& hostName) {
    if (machine.empty() || hostName.empty()) return true;  // nothing says otherwise
    const std::string a = lowercased(machine), b = lowercased(hostName);
    return a == b || a.substr(0, a.find('.')) == b.substr(0, b.find('.'));
}

std::string thisHostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace

X11WindowList::X11WindowList(std::string displayName)
    : displayName_(std::move(displayName)), hostName_(thisHostName()) {}

X11WindowList::~X11WindowList() = default;

bool X11WindowList::connectLocked() {
    if (connection_) return true;
    connection_ = X11Connection::open(displayName_.empty() ? nullptr : displayName_.c_str());
    if (!connection_) return false;
    atoms_ = std::make_unique<Atoms>(connection_->withDisplay([](Display* d) {
        auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
        return Atoms{atom("_NET_CLIENT_LIST_STACKING"),
                     atom("_NET_CLIENT_LIST"),
                     atom("_NET_WM_PID"),
                     atom("_NET_WM_WINDOW_TYPE"),
                     atom("_NET_WM_WINDOW_TYPE_NORMAL"),
                     atom("_NET_WM_WINDOW_TYPE_DESKTOP"),
                     atom("_NET_WM_WINDOW_TYPE_DOCK"),
                     atom("_NET_WM_STATE"),
                     atom("_NET_WM_STATE_HIDDEN"),
                     atom("UTF8_STRING"),
                     atom("_NET_WM_NAME"),
                     atom("_GTK_APPLICATION_ID"),
                     atom("_KDE_NET_WM_DESKTOP_FILE"),
                     atom("_NET_WM_DESKTOP"),
                     atom("_NET_CURRENT_DESKTOP")};
    }));
    return true;
}

std::optional<std::vector<WindowSample>> X11WindowList::windows() {
    auto infos = list(false);
    if (!infos) return std::nullopt;
    std::vector<WindowSample> samples;
    samples.reserve(infos->size());
    for (WindowInfo& info : *infos) samples.push_back(info.sample);
    return samples;
}

std::optional<std::vector<WindowInfo>> X11WindowList::allWindows() { return list(true); }

std::optional<std::vector<WindowInfo>> X11WindowList::list(bool offScreenToo) {
    std::lock_guard lock(mutex_);
    if (!connectLocked()) return std::nullopt;
    const Atoms& a = *atoms_;
    const Window root = connection_->root();
    // Errors for windows that vanish while they are read are swallowed by the
    // connection; the calls below then report failure and the window is skipped.
    return connection_->withDisplay([&](Display* d) -> std::optional<std::vector<WindowInfo>> {
        auto stack = property(d, root, a.clientListStacking, XA_WINDOW);
        if (!stack) stack = property(d, root, a.clientList, XA_WINDOW);
        if (!stack) return std::nullopt;

        std::optional<unsigned long> currentDesktop;
        if (auto desktop = property(d, root, a.currentDesktop, XA_CARDINAL); desktop && !desktop->empty())
            currentDesktop = desktop->front() & 0xFFFFFFFFul;

        std::vector<WindowInfo> out;
        for (auto it = stack->rbegin(); it != stack->rend(); ++it) {  // frontmost first
            const Window window = *it;
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(d, window, &attributes)) continue;
            bool onScreen =
                attributes.map_state == IsViewable && !holds(property(d, window, a.state, XA_ATOM), a.stateHidden);
            if (auto desktop = property(d, window, a.wmDesktop, XA_CARDINAL);
                onScreen && currentDesktop && desktop && !desktop->empty()) {
                const unsigned long value = desktop->front() & 0xFFFFFFFFul;
                onScreen = value == 0xFFFFFFFFul || value == *currentDesktop;  // all desktops, or this one
            }
            if (!onScreen && !offScreenToo) continue;

            int64_t layer = WindowList::kNormalLayer;
            if (auto types = property(d, window, a.windowType, XA_ATOM); types && !types->empty()) {
                // The first type is the preferred one.
                const Atom type = types->front();
                if (type == a.typeDesktop) continue;
                if (type == a.typeDock)
                    layer = WindowList::kDockLayer;
                else if (type != a.typeNormal)
                    layer = WindowList::kFloatingLayer;
            }

            int x = 0, y = 0;
            Window child = None;
            if (!XTranslateCoordinates(d, window, root, 0, 0, &x, &y, &child)) continue;

            WindowSample sample;
            sample.id = window;
            sample.layer = layer;
            sample.bounds = Rect(x, y, attributes.width, attributes.height);
            // A process id means something only on the computer the window's
            // client runs on (ICCCM's WM_CLIENT_MACHINE); a remote client's is
            // another computer's process.
            if (auto pid = property(d, window, a.pid, XA_CARDINAL); pid && !pid->empty()) {
                const unsigned long value = pid->front() & 0xFFFFFFFFul;  // a CARDINAL is 32 bits
                if (value <= static_cast<unsigned long>(INT32_MAX) &&
                    isThisMachine(X11Text::property(d, window, XA_WM_CLIENT_MACHINE, AnyPropertyType), hostName_))
                    sample.ownerPID = static_cast<int32_t>(value);
            }
            WindowInfo info;
            info.sample = sample;
            info.onScreen = onScreen;
            info.title = X11Text::property(d, window, a.netWMName, a.utf8String, kTitleBytes);
            if (info.title.empty()) info.title = X11Text::property(d, window, XA_WM_NAME, XA_STRING, kTitleBytes);
            X11Text::ClassHint hint = X11Text::classHint(d, window);
            info.windowInstance = std::move(hint.instance);
            info.windowClass = std::move(hint.windowClass);
            info.gtkApplicationID = X11Text::property(d, window, a.gtkApplicationID, a.utf8String);
            info.kdeDesktopFile = X11Text::property(d, window, a.kdeDesktopFile, a.utf8String);
            out.push_back(std::move(info));
        }
        return out;
    });
}
