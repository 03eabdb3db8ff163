#include "Platform/Linux/X11ClipboardOwner.h"

#include "Platform/Linux/X11Connection.h"
#include "Platform/OwnSaves.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <cerrno>
#include <cstring>

namespace {

using Clock = X11ClipboardOwner::Clock;

// How often offer() asks again when the owner changes before it answers.
constexpr int kOfferAttempts = 3;
// One property read takes at most this many 32-bit units (4 MiB).
constexpr long kChunkUnits = 1L << 20;
// The most a TARGETS answer may hold (16,384 targets).
constexpr std::size_t kMaxTargetsBytes = 64 * 1024;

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

// A property's type and length in bytes as they travel; nothing of its value is read.
struct Peek {
    Atom type = None;
    unsigned long length = 0;
};

Peek peek(Display* display, Window window, Atom property) {
    Peek out;
    int format = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &out.type, &format, &count,
                           &out.length, &data) != Success)
        return Peek{};
    if (data) XFree(data);
    return out;
}

// The size an INCR announcement gives (the least the whole will be), read
// without deleting it: that would ask for the transfer. None when it gives
// no size.
std::optional<std::uint32_t> announcedSize(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) != Success)
        return std::nullopt;
    std::optional<std::uint32_t> size;
    if (data && format == 32 && count == 1) size = static_cast<std::uint32_t>(*reinterpret_cast<const long*>(data));
    if (data) XFree(data);
    return size;
}

// The whole value of the property, deleted once read; none when it is not
// set, changes while it is read or turns out larger than `limit` (nothing is
// read of a value whose length already says so).
std::optional<std::vector<std::uint8_t>> takeProperty(Display* display, Window window, Atom property,
                                                      std::size_t limit) {
    std::vector<std::uint8_t> bytes;
    bool complete = false;
    long offset = 0;
    Atom first = None;
    while (true) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, property, offset, kChunkUnits, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) != Success)
            break;
        if (offset == 0) first = type;
        const bool same = type != None && type == first;
        if (same) append(bytes, data, count, format);
        if (data) XFree(data);
        if (!same || bytes.size() > limit) break;
        if (after == 0) {
            complete = true;
            break;
        }
        if (bytes.size() + after > limit) break;
        offset += static_cast<long>(count * static_cast<unsigned long>(format / 8) / 4);
    }
    XDeleteProperty(display, window, property);
    if (!complete) return std::nullopt;
    return bytes;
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

}  // namespace

struct X11ClipboardOwner::Atoms {
    Atom clipboard = None;
    Atom targets = None;
    Atom incr = None;
    // Appended to (with nothing) on the clock window for a time of the server's.
    Atom clock = None;
    // The property every answer is asked for in, on its request's window.
    Atom answer = None;
};

struct X11ClipboardOwner::Request {
    Atom target = None;
    Window window = None;
};

std::unique_ptr<X11ClipboardOwner> X11ClipboardOwner::open(const char* displayName) {
    auto connection = X11Connection::open(displayName);
    if (!connection) return nullptr;
    int eventBase = 0;
    Window clockWindow = None;
    auto atoms = std::make_unique<Atoms>();
    const bool ready = connection->withDisplay([&eventBase, &atoms, &clockWindow](Display* display) {
        int errorBase = 0;
        if (!XFixesQueryExtension(display, &eventBase, &errorBase)) return false;
        const char* names[] = {"CLIPBOARD", "TARGETS", "INCR", "_KORVID_CLIPBOARD_TIME", "_KORVID_CLIPBOARD"};
        Atom interned[std::size(names)] = {};
        XInternAtoms(display, const_cast<char**>(names), static_cast<int>(std::size(names)), False, interned);
        atoms->clipboard = interned[0];
        atoms->targets = interned[1];
        atoms->incr = interned[2];
        atoms->clock = interned[3];
        atoms->answer = interned[4];
        XSetWindowAttributes attributes{};
        // Its property changes carry the server's time.
        attributes.event_mask = PropertyChangeMask;
        clockWindow = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent,
                                    CWEventMask, &attributes);
        XFixesSelectSelectionInput(display, DefaultRootWindow(display), atoms->clipboard,
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
        XSync(display, False);
        return true;
    });
    if (!ready) return nullptr;
    const int interruptFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return std::unique_ptr<X11ClipboardOwner>(
        new X11ClipboardOwner(std::move(connection), eventBase, std::move(atoms), clockWindow, interruptFd));
}

std::unique_ptr<X11ClipboardOwner> X11ClipboardOwner::openBeside(Display* display) {
    if (!display) return nullptr;
    return open(DisplayString(display));
}

X11ClipboardOwner::X11ClipboardOwner(std::unique_ptr<X11Connection> connection, int fixesEventBase,
                                     std::unique_ptr<Atoms> atoms, unsigned long clockWindow, int interruptFd)
    : connection_(std::move(connection)),
      fixesEventBase_(fixesEventBase),
      atoms_(std::move(atoms)),
      clockWindow_(clockWindow),
      interruptFd_(interruptFd) {}

X11ClipboardOwner::~X11ClipboardOwner() {
    // Closing the connection destroys the windows: no owner may be left
    // sending pieces to one of them.
    connection_->withDisplay([this](Display* display) { hearOutDrains(display); });
    connection_.reset();
    if (interruptFd_ >= 0) ::close(interruptFd_);
}

void X11ClipboardOwner::interrupt() {
    interrupted_.store(true);
    if (interruptFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(interruptFd_, &one, sizeof one);
    }
}

void X11ClipboardOwner::apply(Display* display, const ClipboardRequestors::Effects& effects) {
    for (const auto window : effects.destroyed) XDestroyWindow(display, window);
    for (const auto window : effects.emptied) XDeleteProperty(display, window, atoms_->answer);
    for (const auto window : effects.drained) drain(display, window);
    for (const auto owner : effects.unwatched) XSelectInput(display, owner, NoEventMask);
}

void X11ClipboardOwner::drain(Display* display, unsigned long window) {
    const Atoms& atoms = *atoms_;
    // Nothing there yet: the piece's PropertyNotify brings it here.
    const Peek held = peek(display, window, atoms.answer);
    if (held.type == None) return;
    // Deleting it asks for the next piece (the first, after the announcement).
    XDeleteProperty(display, window, atoms.answer);
    if (held.type == atoms.incr) return;
    ++piecesDrained_;
    apply(display, requestors_.pieceDrained(window, held.length == 0));
}

void X11ClipboardOwner::hearOutDrains(Display* display) {
    if (requestors_.held() == 0) return;
    const auto start = Clock::now();
    const auto last = start + kDrainAtClose;
    // An owner sending without pause keeps events coming: a batch of them
    // ends at the bound too.
    const auto pastLast = [last] { return Clock::now() >= last; };
    // What came before now: late answers that announce transfers, pieces.
    XSync(display, False);
    if (!takeAll(display, pastLast)) return;
    std::uint64_t drained = piecesDrained_;
    // A request given up a moment ago (the quit's interrupt, a deadline just
    // passed) may be answered any moment: its owner, about to answer or to
    // start a transfer to the window, has the time of a piece to do so.
    const bool answerMayCome = lastGivenUp_ && start - *lastGivenUp_ < kReplyTimeout;
    const auto unanswered = [this] { return requestors_.held() - requestors_.draining(); };
    std::size_t waiting = unanswered();
    // When a piece or an answer last came; the start before any.
    auto lastWord = start;
    // Held while a transfer is heard out, which the quit's watchdog lets
    // finish; never while only a silent owner's answer is waited for.
    std::optional<OwnSaves::Scope> hearing;
    while (true) {
        const bool draining = requestors_.draining() > 0;
        if (!draining && !(answerMayCome && unanswered() > 0)) return;
        if (draining && !hearing) hearing.emplace();
        if (!draining) hearing.reset();
        const auto end = std::min(last, lastWord + (draining ? kPieceAtClose : kPieceAfterChange));
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR) return;
        if (ready > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL))) return;
        if (!takeAll(display, pastLast)) return;
        // A piece drained, or an answer come (which may start a transfer): the next has its time again.
        if (piecesDrained_ != drained || unanswered() != waiting) {
            drained = piecesDrained_;
            waiting = unanswered();
            lastWord = Clock::now();
        }
    }
}

unsigned long X11ClipboardOwner::requestor(Display* display) {
    if (const auto free = requestors_.freeWindow()) return *free;
    XSetWindowAttributes attributes{};
    // Property changes pace INCR transfers.
    attributes.event_mask = PropertyChangeMask;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, InputOnly,
                                        CopyFromParent, CWEventMask, &attributes);
    apply(display, requestors_.add(window));
    return window;
}

void X11ClipboardOwner::take(Display* display, const XEvent& event) {
    if (event.type == fixesEventBase_ + XFixesSelectionNotify) {
        ++changes_;
        return;
    }
    if (event.type == DestroyNotify) {
        apply(display, requestors_.ownerDestroyed(event.xdestroywindow.window));
        return;
    }
    const Atoms& atoms = *atoms_;
    // The next piece of a transfer drained.
    if (event.type == PropertyNotify) {
        const XPropertyEvent& change = event.xproperty;
        if (change.state == PropertyNewValue && change.atom == atoms.answer &&
            requestors_.stateOf(change.window) == ClipboardRequestors::State::draining)
            drain(display, change.window);
        return;
    }
    if (event.type != SelectionNotify || event.xselection.selection != atoms.clipboard) return;
    // A late answer to a request given up: put away unread, a transfer it
    // announces drained.
    const XSelectionEvent& answer = event.xselection;
    if (!requestors_.awaitsLateAnswer(answer.requestor, answer.target)) return;
    const bool announcesTransfer =
        answer.property == atoms.answer && peek(display, answer.requestor, atoms.answer).type == atoms.incr;
    apply(display, requestors_.answeredLate(answer.requestor, announcesTransfer));
}

bool X11ClipboardOwner::takeQueued(Display* display, const std::function<bool()>& enough) {
    while (XEventsQueued(display, QueuedAlready) > 0) {
        if (enough && enough()) return false;
        XEvent event;
        XNextEvent(display, &event);
        take(display, event);
    }
    return true;
}

bool X11ClipboardOwner::takeAll(Display* display, const std::function<bool()>& enough) {
    bool whole = true;
    do {
        while (whole && XEventsQueued(display, QueuedAfterReading) > 0) whole = takeQueued(display, enough);
        // Sends what taking them asked for (a piece drained is deleted now);
        // Xlib reads the events that have come meanwhile as it flushes.
        XFlush(display);
    } while (whole && XEventsQueued(display, QueuedAlready) > 0);
    return whole;
}

template <typename Match>
bool X11ClipboardOwner::waitFor(Display* display, Clock::time_point until, XEvent& event, Match match,
                                std::optional<std::uint64_t> givenUpAfter, bool goesOnAfterChange) {
    Clock::time_point end = deadline_ ? std::min(until, *deadline_) : until;
    bool changed = false;
    // Whether the wait ends for a change; one that goes on after it is
    // shortened the first time it sees one.
    const auto endsForChange = [&] {
        if (!givenUpAfter || changes_.load() == *givenUpAfter) return false;
        if (!goesOnAfterChange) return true;
        if (!changed) {
            changed = true;
            end = std::min(end, Clock::now() + kPieceAfterChange);
        }
        return false;
    };
    const auto takeReady = [&]() -> std::optional<bool> {
        while (XPending(display) > 0) {
            XNextEvent(display, &event);
            if (match(event)) return true;
            take(display, event);
            if (endsForChange()) return false;
        }
        return std::nullopt;
    };
    while (true) {
        if (interrupted_.load() || endsForChange()) return false;
        if (const auto ended = takeReady()) return *ended;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return false;
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {interruptFd_, POLLIN, 0}};
        const int ready = ::poll(fds, interruptFd_ >= 0 ? 2 : 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR) return false;
        if (interruptFd_ >= 0 && (fds[1].revents & POLLIN)) return false;
        if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
            // What came before the end still counts; reading it lets Xlib notice the loss.
            return takeReady().value_or(false);
        }
    }
}

unsigned long X11ClipboardOwner::serverTime(Display* display) {
    const Atoms& atoms = *atoms_;
    const Window clock = clockWindow_;
    // Appending nothing changes nothing but tells the time the server did it.
    XChangeProperty(display, clock, atoms.clock, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XEvent event;
    const auto isClock = [&atoms, clock](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.window == clock && e.xproperty.atom == atoms.clock;
    };
    if (!waitFor(display, Clock::now() + kReplyTimeout, event, isClock, std::nullopt)) return CurrentTime;
    return event.xproperty.time;
}

std::optional<X11ClipboardOwner::Request> X11ClipboardOwner::ask(Display* display, unsigned long target,
                                                                 std::uint64_t stamp, bool& owned) {
    const Atoms& atoms = *atoms_;
    // No other client's request is carried out meanwhile: the claim checked
    // and the owner watched are the ones the request reaches, and that
    // owner's window cannot be destroyed before it is watched.
    XGrabServer(display);
    const auto asked = [&]() -> std::optional<Request> {
        XSync(display, False);
        takeQueued(display);
        if (changes_.load() != stamp) return std::nullopt;
        const Window owner = XGetSelectionOwner(display, atoms.clipboard);
        owned = owner != None;
        if (!owned) return std::nullopt;
        const Time time = serverTime(display);
        if (time == CurrentTime || changes_.load() != stamp) return std::nullopt;
        const Window window = requestor(display);
        // Its destruction frees what its requests hold.
        XSelectInput(display, owner, StructureNotifyMask);
        requestors_.ask(window, target, owner);
        XConvertSelection(display, atoms.clipboard, target, atoms.answer, window, time);
        return Request{target, window};
    }();
    XUngrabServer(display);
    XFlush(display);
    return asked;
}

std::optional<std::vector<std::uint8_t>> X11ClipboardOwner::receive(Display* display, const Request& request,
                                                                    std::size_t maxBytes,
                                                                    std::optional<std::uint64_t> givenUpAfter) {
    const Atoms& atoms = *atoms_;
    const Window window = request.window;
    const auto end = [&](ClipboardRequestors::Ending ending) {
        apply(display, requestors_.end(window, ending));
        XFlush(display);
    };
    XEvent event;
    // The answer of this request, whatever its time: nothing else is asked from its window.
    const auto isAnswer = [&atoms, &request](const XEvent& e) {
        return e.type == SelectionNotify && e.xselection.requestor == request.window &&
               e.xselection.selection == atoms.clipboard && e.xselection.target == request.target;
    };
    if (!waitFor(display, Clock::now() + kReplyTimeout, event, isAnswer, givenUpAfter)) {
        end(ClipboardRequestors::Ending::unanswered);
        lastGivenUp_ = Clock::now();
        return std::nullopt;
    }
    // Refused (or answered in a property it was not asked for): the owner has nothing more to say.
    if (event.xselection.property != atoms.answer) {
        if (event.xselection.property != None) XDeleteProperty(display, window, event.xselection.property);
        end(ClipboardRequestors::Ending::answered);
        return std::nullopt;
    }
    const Peek answer = peek(display, window, atoms.answer);
    if (answer.type != atoms.incr) {
        std::optional<std::vector<std::uint8_t>> bytes;
        // Larger than wanted: deleted unread.
        if (answer.type != None && answer.length <= maxBytes)
            bytes = takeProperty(display, window, atoms.answer, maxBytes);
        end(ClipboardRequestors::Ending::answered);
        return bytes;
    }

    // Incremental: the announcement holds the least the whole will be.
    // Deleting it asks for the first piece; each piece read and deleted asks
    // for the next; an empty one ends the transfer. One not taken whole is
    // drained from there, announcement and pieces deleted unread, so that its
    // owner is not left waiting. Some owners announce no size: the limit then
    // stops the transfer itself.
    const std::optional<std::uint32_t> least = announcedSize(display, window, atoms.answer);
    if (least && *least > maxBytes) {
        end(ClipboardRequestors::Ending::draining);
        return std::nullopt;
    }
    XDeleteProperty(display, window, atoms.answer);
    XFlush(display);
    std::vector<std::uint8_t> bytes;
    const auto isPiece = [&atoms, window](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.window == window && e.xproperty.atom == atoms.answer &&
               e.xproperty.state == PropertyNewValue;
    };
    while (true) {
        // The owner that keeps sending after a change is heard out, briefly.
        if (!waitFor(display, Clock::now() + kReplyTimeout, event, isPiece, givenUpAfter, true)) {
            end(ClipboardRequestors::Ending::draining);
            return std::nullopt;
        }
        const Peek piece = peek(display, window, atoms.answer);
        if (piece.type == None) continue;
        std::optional<std::vector<std::uint8_t>> taken;
        if (piece.length <= maxBytes - bytes.size())
            taken = takeProperty(display, window, atoms.answer, maxBytes - bytes.size());
        XFlush(display);
        if (!taken) {
            end(ClipboardRequestors::Ending::draining);
            return std::nullopt;
        }
        if (taken->empty()) {
            end(ClipboardRequestors::Ending::answered);
            return bytes;
        }
        bytes.insert(bytes.end(), taken->begin(), taken->end());
    }
}

std::uint64_t X11ClipboardOwner::changes() {
    connection_->withDisplay([this](Display* display) {
        // The round trip brings in every event the server sent before it.
        XSync(display, False);
        takeQueued(display);
    });
    return changes_.load();
}

X11ClipboardOwner::Offer X11ClipboardOwner::offer() {
    const auto unsettled = [this] {
        Offer offer;
        offer.stamp = changes_.load();
        offer.owned = true;
        return offer;
    };
    if (interrupted_.load()) return unsettled();
    return connection_->withDisplay([&](Display* display) -> Offer {
        const Atoms& atoms = *atoms_;
        for (int attempt = 0; attempt < kOfferAttempts; ++attempt) {
            // Every change the server made before this round trip is counted
            // after it; the requests below are carried out after those.
            XSync(display, False);
            takeQueued(display);
            const std::uint64_t stamp = changes_.load();
            if (offer_ && offer_->stamp == stamp) return *offer_;
            Offer now;
            now.stamp = stamp;
            std::optional<std::vector<std::uint8_t>> answer;
            // A change before the answer makes it useless: no need to wait for it.
            if (const auto request = ask(display, atoms.targets, stamp, now.owned))
                answer = receive(display, *request, kMaxTargetsBytes, stamp);
            if (interrupted_.load()) return unsettled();
            // The owner asked is the one of `stamp` only when no change came
            // before the answer: otherwise ask the one standing then.
            XSync(display, False);
            takeQueued(display);
            if (changes_.load() != stamp) continue;
            if (!now.owned)
                now.targets.emplace();
            else if (answer)
                now.targets = targetNames(display, *answer);
            offer_ = now;
            return now;
        }
        return unsettled();
    });
}

std::optional<std::vector<std::uint8_t>> X11ClipboardOwner::read(std::uint64_t stamp, std::string_view target,
                                                                 std::size_t maxBytes) {
    if (interrupted_.load()) return std::nullopt;
    const std::string name(target);
    return connection_->withDisplay([&](Display* display) -> std::optional<std::vector<std::uint8_t>> {
        const Atom atom = XInternAtom(display, name.c_str(), True);
        if (atom == None) return std::nullopt;
        bool owned = false;
        const auto request = ask(display, atom, stamp, owned);
        if (!request) return std::nullopt;
        return receive(display, *request, maxBytes, stamp);
    });
}

void X11ClipboardOwner::idle(int wakeFd) {
    // Work posted, or the quit, ends a batch that owners sending without
    // pause would not end.
    const auto called = [this, wakeFd] {
        if (interrupted_.load()) return true;
        pollfd woken{wakeFd, POLLIN, 0};
        return ::poll(&woken, 1, 0) > 0;
    };
    int connection = -1;
    bool whole = true;
    connection_->withDisplay([&](Display* display) {
        whole = takeAll(display, called);
        connection = ConnectionNumber(display);
    });
    if (!whole) return;
    pollfd fds[3] = {{wakeFd, POLLIN, 0}, {interruptFd_, POLLIN, 0}, {connection, POLLIN, 0}};
    const nfds_t count = connection >= 0 ? 3 : 2;
    if (::poll(fds, count, -1) <= 0 || connection < 0 || !(fds[2].revents & POLLIN)) return;
    connection_->withDisplay([&](Display* display) { takeAll(display, called); });
}
