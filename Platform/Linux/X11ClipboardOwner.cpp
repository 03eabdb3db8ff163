#include "Platform/Linux/X11ClipboardOwner.h"

#include "Platform/Linux/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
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

// A property answers are written to, and what may still come to it.
struct Slot {
    enum class State {
        // Clean: nothing can come to it any more; a request may use it.
        free,
        // The request under way writes to it.
        asked,
        // Its request was given up with no answer: its owner may still answer there.
        givenUp,
        // Holds an INCR transfer not taken whole: its owner waits for it to
        // be deleted, which would make it send more.
        parked,
    };
    Atom property = None;
    State state = State::free;
    // The request made with it: its target, its server time and the window
    // that owned the clipboard when the server carried it out (the one it reached).
    Atom target = None;
    Time time = CurrentTime;
    Window owner = None;
    // The owner's window was destroyed: nothing more comes from it.
    bool ownerGone = false;
    // When it last turned free, given up or parked, as a running number.
    std::uint64_t since = 0;
};

// The window requests are made from, the atoms they name and the properties
// answers are written to. A property is handed to a request only while it
// is free; one that is given up or parked turns free once its late answer
// came or its owner's window is destroyed.
struct X11ClipboardOwner::Atoms {
    Window window = None;
    Atom clipboard = None;
    Atom targets = None;
    Atom incr = None;
    // Appended to (with nothing) for a time of the server's.
    Atom clock = None;
    std::vector<Slot> slots;
    // How many properties have been named so far (the next one's number).
    std::size_t named = 0;
    std::uint64_t turn = 0;

    static std::string nameOf(std::size_t number) {
        return number == 0 ? std::string("_KORVID_CLIPBOARD") : "_KORVID_CLIPBOARD_" + std::to_string(number);
    }
    static bool held(const Slot& slot) {
        return slot.state == Slot::State::givenUp || slot.state == Slot::State::parked;
    }

    std::optional<std::size_t> slotOf(Atom property) const {
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (slots[i].property == property) return i;
        return std::nullopt;
    }

    // Whether a request given up may still be answered with this time.
    bool timeOutstanding(Time time) const {
        return std::any_of(slots.begin(), slots.end(), [time](const Slot& slot) {
            return slot.state == Slot::State::givenUp && slot.time == time;
        });
    }

    // Whether a request given up for `target` may still be refused.
    bool refusalOutstanding(Atom target) const {
        return std::any_of(slots.begin(), slots.end(), [target](const Slot& slot) {
            return slot.state == Slot::State::givenUp && slot.target == target;
        });
    }

    // The request given up that `answer` belongs to: the one of its property
    // (each has its own, so one stamped CurrentTime there is its too) or, for
    // a refusal, which names none, the one of its time; a refusal stamped
    // CurrentTime only when it is the one request for its target outstanding.
    std::optional<std::size_t> lateRequestOf(const XSelectionEvent& answer) const {
        std::optional<std::size_t> found;
        int candidates = 0;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const Slot& slot = slots[i];
            if (slot.state == Slot::State::free || slot.state == Slot::State::parked || slot.target != answer.target)
                continue;
            if (answer.property != None) {
                if (slot.property == answer.property && slot.state == Slot::State::givenUp &&
                    (answer.time == slot.time || answer.time == CurrentTime))
                    return i;
                continue;
            }
            if (answer.time != CurrentTime) {
                if (slot.time == answer.time && slot.state == Slot::State::givenUp) return i;
                continue;
            }
            ++candidates;
            if (slot.state == Slot::State::givenUp) found = i;
        }
        if (candidates == 1) return found;
        return std::nullopt;
    }

    // No longer watches `owner` once no request holds a property for it.
    void unwatch(Display* display, Window owner) {
        if (owner == None) return;
        if (std::any_of(slots.begin(), slots.end(),
                        [owner](const Slot& slot) { return slot.state != Slot::State::free && slot.owner == owner; }))
            return;
        XSelectInput(display, owner, NoEventMask);
    }

    // Empties the property: the next request may use it.
    void release(Display* display, std::size_t at) {
        Slot& slot = slots[at];
        const Window owner = slot.owner;
        const bool gone = slot.ownerGone;
        XDeleteProperty(display, window, slot.property);
        slot = Slot{slot.property};
        slot.since = ++turn;
        // A destroyed window is watched no more (and naming it would be an error).
        if (!gone) unwatch(display, owner);
    }

    // Keeps the property of a request that ended unanswered (givenUp) or
    // with a transfer left waiting (parked), unless its owner has gone.
    void hold(Display* display, std::size_t at, Slot::State state) {
        if (slots[at].ownerGone) return release(display, at);
        slots[at].state = state;
        slots[at].since = ++turn;
    }

    // The owner's window is destroyed: what its requests held is free.
    void ownerDestroyed(Display* display, Window owner) {
        for (std::size_t i = 0; i < slots.size(); ++i) {
            Slot& slot = slots[i];
            if (slot.state == Slot::State::free || slot.owner != owner) continue;
            slot.ownerGone = true;
            if (held(slot)) release(display, i);
        }
    }

    // The free property freed longest ago; with none free, a new one (see
    // kMostHeld). None when the server interns no more atoms.
    std::optional<std::size_t> clean(Display* display) {
        std::optional<std::size_t> chosen;
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (slots[i].state == Slot::State::free && (!chosen || slots[i].since < slots[*chosen].since)) chosen = i;
        if (chosen) return chosen;
        if (std::count_if(slots.begin(), slots.end(), held) >= static_cast<std::ptrdiff_t>(kMostHeld)) {
            // Dropped for good: no request names it again.
            std::optional<std::size_t> oldest;
            for (std::size_t i = 0; i < slots.size(); ++i)
                if (held(slots[i]) && (!oldest || slots[i].since < slots[*oldest].since)) oldest = i;
            const Slot dropped = slots[*oldest];
            slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(*oldest));
            if (!dropped.ownerGone) unwatch(display, dropped.owner);
        }
        const Atom property = XInternAtom(display, nameOf(named).c_str(), False);
        if (property == None) return std::nullopt;
        ++named;
        slots.push_back(Slot{property});
        return slots.size() - 1;
    }
};

struct X11ClipboardOwner::Request {
    Atom target = None;
    Atom property = None;
    Time time = CurrentTime;
};

std::unique_ptr<X11ClipboardOwner> X11ClipboardOwner::open(const char* displayName) {
    auto connection = X11Connection::open(displayName);
    if (!connection) return nullptr;
    int eventBase = 0;
    auto atoms = std::make_unique<Atoms>();
    const bool ready = connection->withDisplay([&eventBase, &atoms](Display* display) {
        int errorBase = 0;
        if (!XFixesQueryExtension(display, &eventBase, &errorBase)) return false;
        std::vector<std::string> names{"CLIPBOARD", "TARGETS", "INCR", "_KORVID_CLIPBOARD_TIME"};
        for (std::size_t i = 0; i < kProperties; ++i) names.push_back(Atoms::nameOf(i));
        std::vector<char*> pointers;
        for (auto& name : names) pointers.push_back(name.data());
        std::vector<Atom> interned(names.size(), None);
        XInternAtoms(display, pointers.data(), static_cast<int>(pointers.size()), False, interned.data());
        atoms->clipboard = interned[0];
        atoms->targets = interned[1];
        atoms->incr = interned[2];
        atoms->clock = interned[3];
        for (std::size_t i = 0; i < kProperties; ++i) atoms->slots.push_back(Slot{interned[4 + i]});
        atoms->named = kProperties;
        XSetWindowAttributes attributes{};
        // Property changes pace INCR transfers and carry the server's time.
        attributes.event_mask = PropertyChangeMask;
        atoms->window = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, InputOnly,
                                      CopyFromParent, CWEventMask, &attributes);
        XFixesSelectSelectionInput(display, DefaultRootWindow(display), atoms->clipboard,
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
        XSync(display, False);
        return true;
    });
    if (!ready) return nullptr;
    const int interruptFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return std::unique_ptr<X11ClipboardOwner>(
        new X11ClipboardOwner(std::move(connection), eventBase, std::move(atoms), interruptFd));
}

std::unique_ptr<X11ClipboardOwner> X11ClipboardOwner::openBeside(Display* display) {
    if (!display) return nullptr;
    return open(DisplayString(display));
}

X11ClipboardOwner::X11ClipboardOwner(std::unique_ptr<X11Connection> connection, int fixesEventBase,
                                     std::unique_ptr<Atoms> atoms, int interruptFd)
    : connection_(std::move(connection)),
      fixesEventBase_(fixesEventBase),
      atoms_(std::move(atoms)),
      interruptFd_(interruptFd) {}

X11ClipboardOwner::~X11ClipboardOwner() {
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

void X11ClipboardOwner::take(Display* display, const XEvent& event) {
    if (event.type == fixesEventBase_ + XFixesSelectionNotify) {
        ++changes_;
        return;
    }
    Atoms& atoms = *atoms_;
    if (event.type == DestroyNotify) {
        atoms.ownerDestroyed(display, event.xdestroywindow.window);
        return;
    }
    if (event.type != SelectionNotify || event.xselection.requestor != atoms.window ||
        event.xselection.selection != atoms.clipboard)
        return;
    // A late answer to a request given up: put away unread.
    const XSelectionEvent& answer = event.xselection;
    const auto late = atoms.lateRequestOf(answer);
    if (!late) return;
    // Deleting an INCR announcement would ask for the transfer itself.
    if (answer.property != None && peek(display, atoms.window, answer.property).type == atoms.incr)
        atoms.hold(display, *late, Slot::State::parked);
    else
        atoms.release(display, *late);
}

void X11ClipboardOwner::takeQueued(Display* display) {
    while (XEventsQueued(display, QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        take(display, event);
    }
}

template <typename Match>
bool X11ClipboardOwner::waitFor(Display* display, Clock::time_point until, XEvent& event, Match match,
                                std::optional<std::uint64_t> givenUpAfter) {
    const auto moved = [&] { return givenUpAfter && changes_.load() != *givenUpAfter; };
    const auto takeReady = [&]() -> std::optional<bool> {
        while (XPending(display) > 0) {
            XNextEvent(display, &event);
            if (match(event)) return true;
            take(display, event);
            if (moved()) return false;
        }
        return std::nullopt;
    };
    const Clock::time_point end = deadline_ ? std::min(until, *deadline_) : until;
    while (true) {
        if (interrupted_.load() || moved()) return false;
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
    // Appending nothing changes nothing but tells the time the server did it.
    XChangeProperty(display, atoms.window, atoms.clock, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XEvent event;
    const auto isClock = [&atoms](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.window == atoms.window && e.xproperty.atom == atoms.clock;
    };
    if (!waitFor(display, Clock::now() + kReplyTimeout, event, isClock, std::nullopt)) return CurrentTime;
    return event.xproperty.time;
}

std::optional<X11ClipboardOwner::Request> X11ClipboardOwner::ask(Display* display, unsigned long target,
                                                                 std::uint64_t stamp, bool& owned) {
    Atoms& atoms = *atoms_;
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
        // A time of its own: no request given up may be answered with it.
        Time time = serverTime(display);
        while (time != CurrentTime && atoms.timeOutstanding(time)) time = serverTime(display);
        if (time == CurrentTime) return std::nullopt;
        const auto at = atoms.clean(display);
        if (!at) return std::nullopt;
        // Its destruction frees what its requests hold.
        XSelectInput(display, owner, StructureNotifyMask);
        Slot& slot = atoms.slots[*at];
        slot.state = Slot::State::asked;
        slot.target = target;
        slot.time = time;
        slot.owner = owner;
        XConvertSelection(display, atoms.clipboard, target, slot.property, atoms.window, time);
        return Request{target, slot.property, time};
    }();
    XUngrabServer(display);
    XFlush(display);
    return asked;
}

std::optional<std::vector<std::uint8_t>> X11ClipboardOwner::receive(Display* display, const Request& request,
                                                                    std::size_t maxBytes,
                                                                    std::optional<std::uint64_t> givenUpAfter) {
    Atoms& atoms = *atoms_;
    const auto settle = [&](Slot::State state) {
        if (const auto at = atoms.slotOf(request.property)) {
            if (state == Slot::State::free)
                atoms.release(display, *at);
            else
                atoms.hold(display, *at, state);
        }
        return std::nullopt;
    };
    XEvent event;
    // Only the answer to this request: on its property or a refusal, with
    // its time. Some owners answer with no time at all (CurrentTime): on its
    // property that is still its answer, since no request given up writes
    // there; a refusal, which names no property, is its only while no
    // request given up for the same target may still be refused.
    const auto isAnswer = [&atoms, &request](const XEvent& e) {
        if (e.type != SelectionNotify) return false;
        const XSelectionEvent& answer = e.xselection;
        if (answer.requestor != atoms.window || answer.selection != atoms.clipboard ||
            answer.target != request.target || (answer.property != None && answer.property != request.property))
            return false;
        if (answer.time == request.time) return true;
        return answer.time == CurrentTime && (answer.property != None || !atoms.refusalOutstanding(request.target));
    };
    if (!waitFor(display, Clock::now() + kReplyTimeout, event, isAnswer, givenUpAfter))
        return settle(Slot::State::givenUp);
    // Refused: the owner has nothing more to say.
    if (event.xselection.property == None) return settle(Slot::State::free);
    const Peek answer = peek(display, atoms.window, request.property);
    if (answer.type == None) return settle(Slot::State::free);
    if (answer.type != atoms.incr) {
        // Larger than wanted: deleted unread.
        if (answer.length > maxBytes) {
            XDeleteProperty(display, atoms.window, request.property);
            XFlush(display);
            return settle(Slot::State::free);
        }
        auto bytes = takeProperty(display, atoms.window, request.property, maxBytes);
        settle(Slot::State::free);
        return bytes;
    }

    // Incremental: the announcement holds the least the whole will be.
    // Deleting it asks for the first piece; each piece read and deleted asks
    // for the next; an empty one ends the transfer. One left undeleted ends
    // the transfer from our side: its owner sends nothing more.
    // Left as it is when too large: the owner keeps waiting and sends nothing.
    // Some owners announce no size: the limit then stops the transfer itself.
    const std::optional<std::uint32_t> least = announcedSize(display, atoms.window, request.property);
    if (least && *least > maxBytes) return settle(Slot::State::parked);
    XDeleteProperty(display, atoms.window, request.property);
    XFlush(display);
    std::vector<std::uint8_t> bytes;
    const auto isPiece = [&atoms, &request](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.window == atoms.window && e.xproperty.atom == request.property &&
               e.xproperty.state == PropertyNewValue;
    };
    while (true) {
        if (!waitFor(display, Clock::now() + kReplyTimeout, event, isPiece, givenUpAfter))
            return settle(Slot::State::parked);
        const Peek piece = peek(display, atoms.window, request.property);
        if (piece.type == None) continue;
        if (piece.length > maxBytes - bytes.size()) return settle(Slot::State::parked);
        auto taken = takeProperty(display, atoms.window, request.property, maxBytes - bytes.size());
        XFlush(display);
        if (!taken) return settle(Slot::State::parked);
        if (taken->empty()) {
            settle(Slot::State::free);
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
    int connection = -1;
    connection_->withDisplay([&](Display* display) {
        // Events Xlib has read already would not wake the poll below.
        while (XEventsQueued(display, QueuedAfterReading) > 0) takeQueued(display);
        XFlush(display);
        connection = ConnectionNumber(display);
    });
    pollfd fds[3] = {{wakeFd, POLLIN, 0}, {interruptFd_, POLLIN, 0}, {connection, POLLIN, 0}};
    const nfds_t count = connection >= 0 ? 3 : 2;
    if (::poll(fds, count, -1) <= 0 || connection < 0 || !(fds[2].revents & POLLIN)) return;
    connection_->withDisplay([&](Display* display) {
        while (XEventsQueued(display, QueuedAfterReading) > 0) takeQueued(display);
    });
}
