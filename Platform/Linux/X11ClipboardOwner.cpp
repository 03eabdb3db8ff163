#include "Platform/Linux/X11ClipboardOwner.h"

#include "Platform/Linux/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>

namespace {

using Clock = std::chrono::steady_clock;

// How often offer() asks again when the owner changes before it answers.
constexpr int kOfferAttempts = 3;
// One property read takes at most this many 32-bit units (4 MiB).
constexpr long kChunkUnits = 1L << 20;

struct Property {
    Atom type = None;
    int format = 8;
    std::vector<std::uint8_t> bytes;
};

// Items of `format` bits as they travel: Xlib hands 16- and 32-bit items
// over as short and long.
void append(std::vector<std::uint8_t>& bytes, const unsigned char* data, unsigned long count, int format) {
    if (!data) return;
    if (format == 16) {
        const auto* items = reinterpret_cast<const short*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            const auto item = static_cast<std::uint16_t>(items[i]);
            const auto* raw = reinterpret_cast<const std::uint8_t*>(&item);
            bytes.insert(bytes.end(), raw, raw + sizeof item);
        }
    } else if (format == 32) {
        const auto* items = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            const auto item = static_cast<std::uint32_t>(items[i]);
            const auto* raw = reinterpret_cast<const std::uint8_t*>(&item);
            bytes.insert(bytes.end(), raw, raw + sizeof item);
        }
    } else {
        bytes.insert(bytes.end(), data, data + count);
    }
}

// The whole value of the property, which is then deleted; none when it is not
// set or holds more than `limit` bytes.
std::optional<Property> takeProperty(Display* display, Window window, Atom property, std::size_t limit) {
    Property out;
    bool complete = false;
    long offset = 0;
    while (true) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, property, offset, kChunkUnits, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) != Success)
            break;
        if (type != None) {
            out.type = type;
            out.format = format;
            append(out.bytes, data, count, format);
        }
        if (data) XFree(data);
        if (type == None || out.bytes.size() > limit) break;
        if (after == 0) {
            complete = true;
            break;
        }
        if (out.bytes.size() + after > limit) break;
        offset += static_cast<long>(count * static_cast<unsigned long>(format / 8) / 4);
    }
    XDeleteProperty(display, window, property);
    if (!complete) return std::nullopt;
    return out;
}

// Reads events until `match` accepts one (answered in `found`), handing every
// other event to `other`; false at the deadline, when the connection ends or
// once `other` answers false.
template <typename Match, typename Other>
bool waitFor(Display* display, Clock::time_point deadline, XEvent& found, Match match, Other other) {
    const auto takeQueued = [&] {
        while (XPending(display) > 0) {
            XNextEvent(display, &found);
            if (match(found)) return std::optional<bool>(true);
            if (!other(found)) return std::optional<bool>(false);
        }
        return std::optional<bool>();
    };
    while (true) {
        if (const auto ended = takeQueued()) return *ended;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR) return false;
        if (ready > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            // What came before the end still counts; reading it lets Xlib notice the loss.
            return takeQueued().value_or(false);
        }
    }
}

// The names of the atoms in a TARGETS answer (32-bit items), without
// duplicates, in order.
std::vector<std::string> targetNames(Display* display, const std::vector<std::uint8_t>& answer) {
    std::vector<Atom> atoms;
    for (std::size_t at = 0; at + 4 <= answer.size(); at += 4) {
        std::uint32_t item = 0;
        std::memcpy(&item, answer.data() + at, sizeof item);
        const Atom atom = item;
        if (atom != None && std::find(atoms.begin(), atoms.end(), atom) == atoms.end()) atoms.push_back(atom);
    }
    std::vector<std::string> names;
    if (atoms.empty()) return names;
    std::vector<char*> found(atoms.size(), nullptr);
    if (XGetAtomNames(display, atoms.data(), static_cast<int>(atoms.size()), found.data()))
        for (char* name : found)
            if (name) names.emplace_back(name);
    for (char* name : found)
        if (name) XFree(name);
    return names;
}

// The window answers are written to; its property changes pace INCR transfers.
Window requestorWindow(Display* display) {
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    return XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent,
                         CWEventMask, &attributes);
}

}  // namespace

struct X11ClipboardOwner::Atoms {
    Window window = None;
    Atom clipboard = None;
    Atom targets = None;
    Atom incr = None;
    Atom property = None;
    // Windows of requests given up, oldest first.
    std::deque<Window> retired;
};

std::unique_ptr<X11ClipboardOwner> X11ClipboardOwner::open(const char* displayName) {
    auto connection = X11Connection::open(displayName);
    if (!connection) return nullptr;
    int eventBase = 0;
    auto atoms = std::make_unique<Atoms>();
    const bool ready = connection->withDisplay([&eventBase, &atoms](Display* display) {
        int errorBase = 0;
        if (!XFixesQueryExtension(display, &eventBase, &errorBase)) return false;
        atoms->clipboard = XInternAtom(display, "CLIPBOARD", False);
        atoms->targets = XInternAtom(display, "TARGETS", False);
        atoms->property = XInternAtom(display, "_KORVID_CLIPBOARD", False);
        atoms->incr = XInternAtom(display, "INCR", False);
        atoms->window = requestorWindow(display);
        XFixesSelectSelectionInput(display, DefaultRootWindow(display), atoms->clipboard,
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
        XSync(display, False);
        return true;
    });
    if (!ready) return nullptr;
    return std::unique_ptr<X11ClipboardOwner>(
        new X11ClipboardOwner(std::move(connection), eventBase, std::move(atoms)));
}

std::unique_ptr<X11ClipboardOwner> X11ClipboardOwner::openBeside(Display* display) {
    if (!display) return nullptr;
    return open(DisplayString(display));
}

X11ClipboardOwner::X11ClipboardOwner(std::unique_ptr<X11Connection> connection, int fixesEventBase,
                                     std::unique_ptr<Atoms> atoms)
    : connection_(std::move(connection)), fixesEventBase_(fixesEventBase), atoms_(std::move(atoms)) {}

X11ClipboardOwner::~X11ClipboardOwner() = default;

void X11ClipboardOwner::takeQueued(Display* display) {
    while (XEventsQueued(display, QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == fixesEventBase_ + XFixesSelectionNotify) ++changes_;
    }
}

std::uint64_t X11ClipboardOwner::changes() {
    connection_->withDisplay([this](Display* display) {
        // The round trip brings in every event the server sent before it.
        XSync(display, False);
        takeQueued(display);
    });
    return changes_;
}

X11ClipboardOwner::Offer X11ClipboardOwner::offer() {
    return connection_->withDisplay([this](Display* display) -> Offer {
        const Atoms& atoms = *atoms_;
        for (int attempt = 0; attempt < kOfferAttempts; ++attempt) {
            // Every change the server made before this round trip is counted
            // after it; the requests below are carried out after those.
            XSync(display, False);
            takeQueued(display);
            const std::uint64_t stamp = changes_;
            if (offer_ && offer_->stamp == stamp) return *offer_;
            Offer now;
            now.stamp = stamp;
            now.owned = XGetSelectionOwner(display, atoms.clipboard) != None;
            std::optional<std::vector<std::uint8_t>> answer;
            // A change before the answer makes it useless: no need to wait for it.
            if (now.owned) answer = receive(display, atoms.targets, ask(display, atoms.targets), stamp);
            // The owner asked is the one of `stamp` only when no change came
            // before the answer: otherwise ask the one standing then.
            XSync(display, False);
            takeQueued(display);
            if (changes_ != stamp) continue;
            if (!now.owned)
                now.targets.emplace();
            else if (answer)
                now.targets = targetNames(display, *answer);
            offer_ = now;
            return now;
        }
        Offer unsettled;
        unsettled.stamp = changes_;
        unsettled.owned = true;
        return unsettled;
    });
}

std::optional<std::vector<std::uint8_t>> X11ClipboardOwner::read(std::uint64_t stamp, std::string_view target) {
    const std::string name(target);
    return connection_->withDisplay([&](Display* display) -> std::optional<std::vector<std::uint8_t>> {
        const Atom atom = XInternAtom(display, name.c_str(), True);
        if (atom == None) return std::nullopt;
        // No other client's request (a new claim among them) is carried out
        // between the check and the request.
        XGrabServer(display);
        XSync(display, False);
        takeQueued(display);
        const bool stands = changes_ == stamp;
        const Atom property = stands ? ask(display, atom) : None;
        XUngrabServer(display);
        XFlush(display);
        if (!stands) return std::nullopt;
        return receive(display, atom, property);
    });
}

unsigned long X11ClipboardOwner::ask(Display* display, unsigned long target) {
    const Atoms& atoms = *atoms_;
    XConvertSelection(display, atoms.clipboard, target, atoms.property, atoms.window, CurrentTime);
    return atoms.property;
}

void X11ClipboardOwner::retireWindow(Display* display) {
    Atoms& atoms = *atoms_;
    // Kept, not destroyed: an owner that writes to a window that is gone gets
    // an error, which ends many (those that keep Xlib's default handler).
    // Only the oldest of many goes.
    atoms.retired.push_back(atoms.window);
    if (atoms.retired.size() > kRetiredWindows) {
        XDestroyWindow(display, atoms.retired.front());
        atoms.retired.pop_front();
    }
    atoms.window = requestorWindow(display);
}

std::optional<std::vector<std::uint8_t>> X11ClipboardOwner::receive(Display* display, unsigned long target,
                                                                    unsigned long property,
                                                                    std::optional<std::uint64_t> givenUpAfter) {
    // Whenever the answer is not taken whole, the owner may still send it (or
    // more of it): to a window that is no longer read, so that nothing of it
    // is taken for a later request's answer.
    const auto givenUp = [&] {
        retireWindow(display);
        return std::nullopt;
    };
    const Atoms& atoms = *atoms_;
    const auto count = [this, givenUpAfter](const XEvent& event) {
        if (event.type == fixesEventBase_ + XFixesSelectionNotify) ++changes_;
        return !givenUpAfter || changes_ == *givenUpAfter;
    };
    XEvent event;
    const auto isAnswer = [&atoms, target, property](const XEvent& e) {
        return e.type == SelectionNotify && e.xselection.requestor == atoms.window &&
               e.xselection.selection == atoms.clipboard && e.xselection.target == target &&
               (e.xselection.property == property || e.xselection.property == None);
    };
    if (!waitFor(display, Clock::now() + kReplyTimeout, event, isAnswer, count)) return givenUp();
    // Refused: the owner has nothing more to say.
    if (event.xselection.property == None) return std::nullopt;
    auto value = takeProperty(display, atoms.window, property, kMaxBytes);
    if (!value) return givenUp();
    if (value->type != atoms.incr) return std::move(value->bytes);

    // Incremental: deleting the INCR property (done above) asks for the
    // first piece; each piece read and deleted asks for the next; an empty
    // one ends the transfer.
    XFlush(display);
    std::vector<std::uint8_t> bytes;
    const auto isPiece = [&atoms, property](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.window == atoms.window && e.xproperty.atom == property &&
               e.xproperty.state == PropertyNewValue;
    };
    while (true) {
        if (!waitFor(display, Clock::now() + kReplyTimeout, event, isPiece, count)) return givenUp();
        auto piece = takeProperty(display, atoms.window, property, kMaxBytes - bytes.size());
        XFlush(display);
        if (!piece) return givenUp();
        if (piece->bytes.empty()) return bytes;
        bytes.insert(bytes.end(), piece->bytes.begin(), piece->bytes.end());
    }
}
