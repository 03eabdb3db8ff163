// A scripted owner of the X11 CLIPBOARD selection for the clipboard tests,
// written with Xlib alone so that it answers exactly as told and tells of
// every request it receives:
//
//   korvid-selection-owner [--hold TARGET] [--any] [--hand-over-after TARGET]
//                          [--hold-after-piece N] [--hand-over-after-piece N]
//                          [--pause-after-piece N MS] [--piece-every MS] [--flood-for MS]
//                          [--release-after MS] [--announce BYTES] [--piece BYTES]
//                          [--pace-any-delete] [--reclaim N] [--refuse-after-hold N]
//                          [--refuse-held] [--current-time] [--wait-empty]
//                          [--one-at-a-time]
//                          TARGET VALUE|@FILE|=SIZE [TARGET VALUE|@FILE|=SIZE ...]
//                          [--successor TARGET VALUE|@FILE|=SIZE ...]
//
// It offers the given targets (and TARGETS, TIMESTAMP), takes the clipboard,
// prints "ready" once the server has made it the owner, then for every
// request "request <target>" before it answers. Text values are given as
// they are; @FILE gives the file's bytes; =SIZE gives SIZE bytes made as
// they are sent (a PNG signature first for image/png, then "x"), never held
// whole. A value over 256 KiB is sent incrementally (INCR) in pieces of
// 64 KiB, each printed as "piece <n>" once sent, and "taken" once the
// requestor has deleted the empty piece that ends it; a transfer goes on
// after the clipboard is lost. When standard input closes it prints
// "sent <bytes>", the bytes of values it sent (TARGETS and TIMESTAMP aside)
// before it ends. The line "ping" on standard input is answered "pong": what
// it printed before that came before the line, what it prints after, after.
//   --piece BYTES  incremental transfers go in pieces of BYTES
//   --one-at-a-time
//                  while an incremental transfer is under way (until its empty
//                  piece is sent), no other request is answered: they wait, in
//                  order, until it has ended (as many small owners serve one
//                  requestor at a time; a transfer whose requestor stops
//                  deleting its pieces keeps every other one waiting)
//   --pace-any-delete
//                  the next piece of every transfer to a window goes when any
//                  property of that window is deleted, not only the
//                  transfer's own (as some owners pace themselves)
//   --hold-after-piece N
//                  after the Nth piece of a transfer, the next waits for "go"
//   --pause-after-piece N MS
//                  the piece after the Nth of a transfer goes MS milliseconds
//                  after the Nth was deleted (an owner that pauses, as a busy
//                  machine makes it)
//   --piece-every MS
//                  each piece of a transfer (the empty one too) goes MS
//                  milliseconds after the last was deleted (a slow owner)
//   --flood-for MS once its announcement was deleted, a transfer's pieces (of
//                  "x", whatever its value) go one after another without
//                  waiting for their deletion, for MS milliseconds, none of
//                  them printed; then its empty piece (an owner that sends
//                  faster than any requestor takes)
//   --announce BYTES
//                  an incremental transfer announces BYTES as its size (an
//                  owner that sends more than it said)
//   --hold TARGET  a request for TARGET is answered only after the line "go"
//                  comes on standard input (a slow owner); "released" is
//                  printed once the held answers have reached the server
//                  (like many owners, it ends with Xlib's error message when
//                  a requestor's window has gone)
//   --release-after MS
//                  "go" releases the held answers MS milliseconds after it
//                  comes rather than at once
//   --reclaim N    each held request makes the window claim the clipboard
//                  anew, N times at most (an owner that keeps claiming while it
//                  leaves the requests unanswered)
//   --refuse-after-hold N
//                  once a request for the --hold target is held, the next N
//                  requests for it are refused at once, each followed by a new
//                  claim of the clipboard; "refused" is printed for each (an
//                  owner that left one request unanswered and refuses the rest)
//   --refuse-held  held requests are refused once released
//   --current-time answers and refusals carry no time (CurrentTime) instead
//                  of the request's
//   --wait-empty   a released answer waits until the requestor's property is
//                  empty: a value another client wrote there first is left to
//                  be deleted before this one is written
//   --any          every other target is answered with the first value (an
//                  owner that answers whatever it is asked)
//   --hand-over-after-piece N
//                  right after the Nth piece of a transfer, the second window
//                  takes the clipboard as with --hand-over-after; the transfer
//                  goes on
//   --hand-over-after TARGET
//                  right after answering the first request for TARGET, before
//                  reading anything more, a second window of this program
//                  takes the clipboard with the offers after --successor (the
//                  next owner, with no time for any other client in between);
//                  it prints "handed over", and "successor request <target>"
//                  for every request that reaches the second window
// It prints "lost" when another client takes the clipboard, and ends when
// standard input closes.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <fstream>
#include <optional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

void say(const std::string& line) { std::cout << line << std::endl; }

struct Offer {
    Atom target;
    std::string bytes;
    // Made as it is sent when set: this many bytes.
    std::optional<std::size_t> size;

    std::size_t length() const { return size ? *size : bytes.size(); }
    // `count` bytes from `at`.
    std::string slice(std::size_t at, std::size_t count, bool png) const {
        if (!size) return bytes.substr(at, count);
        std::string out(std::min(count, *size - std::min(at, *size)), 'x');
        static const std::string signature("\x89PNG\r\n\x1a\n", 8);
        for (std::size_t i = 0; png && i < out.size() && at + i < signature.size(); ++i) out[i] = signature[at + i];
        return out;
    }
};

constexpr std::size_t kIncrementalAbove = 256 * 1024;

using Clock = std::chrono::steady_clock;

// An incremental transfer under way: the next piece goes once the requestor
// has deleted the last.
struct Transfer {
    Window requestor;
    Atom property;
    Atom target;
    const Offer* offer;
    std::size_t sent = 0;
    int pieces = 0;
    // When the next piece goes, once the last was deleted (a paced owner).
    std::optional<Clock::time_point> due{};
    // Until when its pieces go without waiting for their deletion (--flood-for).
    std::optional<Clock::time_point> floodUntil{};
    // The empty piece that ends it has been sent, and taken (deleted).
    bool finished = false;
    bool taken = false;
};

std::string atomName(Display* display, Atom atom) {
    char* name = XGetAtomName(display, atom);
    std::string out = name ? name : "?";
    if (name) XFree(name);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::cerr << "no display\n";
        return 1;
    }
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const Atom timestamp = XInternAtom(display, "TIMESTAMP", False);
    Atom held = None;
    Atom handOverAfter = None;
    const Atom incr = XInternAtom(display, "INCR", False);
    const Atom png = XInternAtom(display, "image/png", False);
    int holdAfterPiece = 0;
    int handOverAfterPiece = 0;
    int pauseAfterPiece = 0;
    std::chrono::milliseconds pause{0};
    std::chrono::milliseconds pieceEvery{0};
    std::optional<std::chrono::milliseconds> floodFor;
    std::chrono::milliseconds releaseAfter{0};
    std::optional<long> announce;
    std::size_t pieceBytes = 64 * 1024;
    bool paceAnyDelete = false;
    int refusalsAfterHold = 0;
    bool any = false;
    int reclaims = 0;
    bool refuseHeld = false;
    bool currentTime = false;
    bool waitEmpty = false;
    bool oneAtATime = false;
    std::vector<Offer> offers;
    std::vector<Offer> successorOffers;
    std::vector<Offer>* adding = &offers;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--hold" && i + 1 < argc) {
            held = XInternAtom(display, argv[++i], False);
            continue;
        }
        if (argument == "--hold-after-piece" && i + 1 < argc) {
            holdAfterPiece = std::stoi(argv[++i]);
            continue;
        }
        if (argument == "--hand-over-after-piece" && i + 1 < argc) {
            handOverAfterPiece = std::stoi(argv[++i]);
            continue;
        }
        if (argument == "--pause-after-piece" && i + 2 < argc) {
            pauseAfterPiece = std::stoi(argv[++i]);
            pause = std::chrono::milliseconds(std::stoi(argv[++i]));
            continue;
        }
        if (argument == "--piece-every" && i + 1 < argc) {
            pieceEvery = std::chrono::milliseconds(std::stoi(argv[++i]));
            continue;
        }
        if (argument == "--flood-for" && i + 1 < argc) {
            floodFor = std::chrono::milliseconds(std::stoi(argv[++i]));
            continue;
        }
        if (argument == "--release-after" && i + 1 < argc) {
            releaseAfter = std::chrono::milliseconds(std::stoi(argv[++i]));
            continue;
        }
        if (argument == "--announce" && i + 1 < argc) {
            announce = std::stol(argv[++i]);
            continue;
        }
        if (argument == "--piece" && i + 1 < argc) {
            pieceBytes = std::stoull(argv[++i]);
            continue;
        }
        if (argument == "--pace-any-delete") {
            paceAnyDelete = true;
            continue;
        }
        if (argument == "--refuse-after-hold" && i + 1 < argc) {
            refusalsAfterHold = std::stoi(argv[++i]);
            continue;
        }
        if (argument == "--reclaim" && i + 1 < argc) {
            reclaims = std::stoi(argv[++i]);
            continue;
        }
        if (argument == "--refuse-held") {
            refuseHeld = true;
            continue;
        }
        if (argument == "--current-time") {
            currentTime = true;
            continue;
        }
        if (argument == "--wait-empty") {
            waitEmpty = true;
            continue;
        }
        if (argument == "--one-at-a-time") {
            oneAtATime = true;
            continue;
        }
        if (argument == "--any") {
            any = true;
            continue;
        }
        if (argument == "--hand-over-after" && i + 1 < argc) {
            handOverAfter = XInternAtom(display, argv[++i], False);
            continue;
        }
        if (argument == "--successor") {
            adding = &successorOffers;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << "usage: korvid-selection-owner [--hold TARGET] [--any] TARGET VALUE|@FILE ...\n";
            return 2;
        }
        std::string value = argv[++i];
        std::optional<std::size_t> size;
        if (!value.empty() && value[0] == '@') {
            std::ifstream in(value.substr(1), std::ios::binary | std::ios::ate);
            // In one read: an image of many megabytes byte by byte takes seconds under the sanitizers.
            value.assign(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
            in.seekg(0);
            in.read(value.data(), static_cast<std::streamsize>(value.size()));
        } else if (!value.empty() && value[0] == '=') {
            size = std::stoull(value.substr(1));
            value.clear();
        }
        adding->push_back({XInternAtom(display, argument.c_str(), False), std::move(value), size});
    }

    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Window successor = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    if (XGetSelectionOwner(display, clipboard) != window) {
        say("failed to own the clipboard");
        return 1;
    }
    say("ready");

    std::vector<XSelectionRequestEvent> waiting;
    bool released = false;
    bool handedOver = false;
    std::vector<Transfer> transfers;
    std::size_t sentBytes = 0;
    bool piecesHeld = false;
    // Sends the next piece of `transfer` (an empty one ends it).
    const auto sendPiece = [&](Transfer& transfer) {
        std::string piece;
        if (!floodFor) {
            piece = transfer.offer->slice(transfer.sent, pieceBytes, transfer.target == png);
        } else {
            if (!transfer.floodUntil) transfer.floodUntil = Clock::now() + *floodFor;
            if (Clock::now() < *transfer.floodUntil) piece.assign(pieceBytes, 'x');
        }
        XChangeProperty(display, transfer.requestor, transfer.property, transfer.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(piece.data()), static_cast<int>(piece.size()));
        transfer.sent += piece.size();
        sentBytes += piece.size();
        if (piece.empty()) {
            XFlush(display);
            transfer.finished = true;
            return;
        }
        // The claim goes out in the same write as the piece.
        ++transfer.pieces;
        const bool handingOver = !handedOver && transfer.pieces == handOverAfterPiece;
        if (handingOver) {
            handedOver = true;
            XSetSelectionOwner(display, clipboard, successor, CurrentTime);
        }
        XFlush(display);
        if (!floodFor) say("piece " + std::to_string(transfer.pieces));
        if (handingOver) say("handed over");
    };
    // Released answers waiting for their requestor's property to be emptied (--wait-empty).
    std::vector<XSelectionRequestEvent> blocked;
    const auto answer = [&](const XSelectionRequestEvent& request, bool refuse) {
        const std::vector<Offer>& offered = request.owner == successor ? successorOffers : offers;
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = currentTime ? CurrentTime : request.time;
        const Atom property = request.property == None ? request.target : request.property;
        reply.property = property;
        const Offer* offer = nullptr;
        for (const auto& candidate : offered)
            if (candidate.target == request.target) offer = &candidate;
        if (refuse) {
            reply.property = None;
        } else if (request.target == targets) {
            std::vector<Atom> list{targets, timestamp};
            for (const auto& each : offered) list.push_back(each.target);
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
        } else if (request.target == timestamp) {
            const long stamp = 0;
            XChangeProperty(display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&stamp), 1);
        } else if ((offer || (any && !offered.empty())) &&
                   (offer ? *offer : offered.front()).length() > kIncrementalAbove) {
            // The size first; the pieces follow as the requestor deletes what it took.
            const Offer& value = offer ? *offer : offered.front();
            const long size = announce ? *announce : static_cast<long>(value.length());
            XSelectInput(display, request.requestor, PropertyChangeMask);
            XChangeProperty(display, request.requestor, property, incr, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&size), 1);
            transfers.push_back({request.requestor, property, request.target, &value});
        } else if (offer || (any && !offered.empty())) {
            const Offer& value = offer ? *offer : offered.front();
            const std::string bytes = value.slice(0, value.length(), request.target == png);
            XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
            sentBytes += bytes.size();
        } else {
            reply.property = None;
        }
        XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        // The claim goes out in the same write as the answer: the server
        // carries it out before the requestor can ask anything more.
        if (!handedOver && request.owner == window && request.target == handOverAfter) {
            handedOver = true;
            XSetSelectionOwner(display, clipboard, successor, CurrentTime);
            say("handed over");
        }
        XFlush(display);
    };

    // Whether `request`'s property on its requestor holds a value.
    const auto occupied = [&](const XSelectionRequestEvent& request) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const bool read = XGetWindowProperty(display, request.requestor, request.property, 0, 0, False, AnyPropertyType,
                                             &type, &format, &count, &after, &data) == Success;
        if (data) XFree(data);
        return read && type != None;
    };
    // Answers a held request once it is released.
    const auto release = [&](const XSelectionRequestEvent& request) {
        if (waitEmpty && request.property != None) {
            // Watched before it is looked at: its deletion cannot be missed.
            XSelectInput(display, request.requestor, PropertyChangeMask);
            if (occupied(request)) {
                blocked.push_back(request);
                return;
            }
        }
        answer(request, refuseHeld);
    };
    // The answers have reached their requestors when this is printed.
    const auto sayReleased = [&] {
        XSync(display, False);
        say("released");
    };

    // Whether an incremental transfer has not sent its empty piece yet.
    const auto underWay = [&] {
        return std::any_of(transfers.begin(), transfers.end(), [](const Transfer& each) { return !each.finished; });
    };
    // Requests waiting for the transfer under way to end (--one-at-a-time).
    std::deque<XSelectionRequestEvent> deferred;

    // What "go" does: the held answers and pieces go.
    const auto go = [&] {
        released = true;
        for (const auto& request : waiting) release(request);
        waiting.clear();
        if (std::exchange(piecesHeld, false))
            for (auto& transfer : transfers)
                if (!transfer.finished && transfer.pieces == holdAfterPiece) sendPiece(transfer);
        if (blocked.empty()) sayReleased();
    };
    std::optional<Clock::time_point> releaseAt;

    std::string input;
    while (true) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionClear) {
                say("lost");
            } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
                const auto emptied = std::find_if(blocked.begin(), blocked.end(), [&](const auto& request) {
                    return request.requestor == event.xproperty.window && request.property == event.xproperty.atom;
                });
                if (emptied != blocked.end()) {
                    const XSelectionRequestEvent request = *emptied;
                    blocked.erase(emptied);
                    answer(request, refuseHeld);
                    if (blocked.empty()) sayReleased();
                }
                for (auto& transfer : transfers) {
                    if (transfer.finished && !transfer.taken && transfer.requestor == event.xproperty.window &&
                        transfer.property == event.xproperty.atom) {
                        transfer.taken = true;
                        say("taken");
                    }
                    if (transfer.finished || transfer.due || transfer.floodUntil ||
                        transfer.requestor != event.xproperty.window ||
                        (!paceAnyDelete && transfer.property != event.xproperty.atom))
                        continue;
                    const auto delay = pieceEvery.count() > 0 ? pieceEvery
                                       : pauseAfterPiece > 0 && transfer.pieces == pauseAfterPiece
                                           ? pause
                                           : std::chrono::milliseconds(0);
                    if (holdAfterPiece > 0 && transfer.pieces == holdAfterPiece && !released)
                        piecesHeld = true;
                    else if (delay.count() > 0)
                        transfer.due = Clock::now() + delay;
                    else
                        sendPiece(transfer);
                }
            } else if (event.type == SelectionRequest) {
                const XSelectionRequestEvent& request = event.xselectionrequest;
                say(std::string(request.owner == successor ? "successor " : "") + "request " +
                    atomName(display, request.target));
                if (request.target == held && !released && !waiting.empty() && refusalsAfterHold > 0) {
                    --refusalsAfterHold;
                    answer(request, true);
                    XSetSelectionOwner(display, clipboard, request.owner, CurrentTime);
                    XFlush(display);
                    say("refused");
                } else if (request.target == held && !released) {
                    waiting.push_back(request);
                    if (reclaims > 0) {
                        --reclaims;
                        XSetSelectionOwner(display, clipboard, request.owner, CurrentTime);
                        XFlush(display);
                    }
                } else if (oneAtATime && (underWay() || !deferred.empty())) {
                    deferred.push_back(request);
                } else {
                    answer(request, false);
                }
            }
        }
        // The requests that waited, in order, until one begins a transfer;
        // then the events again (answering reads those that have come).
        if (!deferred.empty() && !underWay()) {
            while (!deferred.empty() && !underWay()) {
                const XSelectionRequestEvent request = deferred.front();
                deferred.pop_front();
                answer(request, false);
            }
            continue;
        }
        // What is due by now: paced pieces, a delayed release.
        const auto now = Clock::now();
        std::optional<Clock::time_point> next;
        const auto dueBy = [&](const std::optional<Clock::time_point>& due) {
            if (!due) return false;
            if (*due <= now) return true;
            next = next ? std::min(*next, *due) : *due;
            return false;
        };
        for (auto& transfer : transfers)
            if (dueBy(transfer.due)) {
                transfer.due.reset();
                sendPiece(transfer);
            }
        if (dueBy(releaseAt)) {
            releaseAt.reset();
            go();
        }
        // A flood sends its next piece at every turn, and the turns do not wait.
        bool flooding = false;
        for (auto& transfer : transfers)
            if (transfer.floodUntil && !transfer.finished) {
                sendPiece(transfer);
                flooding = true;
            }
        // Sending may have read events that a poll of the connection would miss.
        if (XPending(display) > 0) continue;
        int timeout = -1;
        if (next) timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*next - now).count());
        if (flooding) timeout = 0;
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {0, POLLIN, 0}};
        if (::poll(fds, 2, timeout) <= 0) continue;
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char chunk[256];
            const ssize_t n = ::read(0, chunk, sizeof chunk);
            if (n <= 0) break;
            input.append(chunk, static_cast<size_t>(n));
            for (auto end = input.find('\n'); end != std::string::npos; end = input.find('\n')) {
                const std::string line = input.substr(0, end);
                if (line == "go" && releaseAfter.count() > 0)
                    releaseAt = Clock::now() + releaseAfter;
                else if (line == "go")
                    go();
                else if (line == "ping")
                    say("pong");
                input.erase(0, end + 1);
            }
        }
    }
    say("sent " + std::to_string(sentBytes));
    XCloseDisplay(display);
    return 0;
}
