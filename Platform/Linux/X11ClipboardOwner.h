#pragma once

// The X11 CLIPBOARD selection seen on a private connection: who owns it,
// what the owner offers and the bytes it gives, each answer tied to one
// owner's claim.
//
// changes() counts, through XFixes selection events, every new owner, every
// new claim by the same owner (a new selection time) and every owner that
// goes away. A count names an offer: the claim standing after that many
// changes.
//
// offer() answers the targets the standing claim's owner lists, with the
// count they belong to: the count is taken after a round trip, the owner is
// asked for TARGETS after it (under a server grab, as read() asks, only
// while no change has come since), and a round trip after the answer must
// find no further change. When one comes (before the answer, the wait for it ends
// there), the owner standing then is asked, three times at most; after that
// the targets are none. The list is kept for its count, so asking again
// before the next change asks no owner.
//
// read(count, target, maxBytes) sends its request only while the claim of
// `count` still stands: it grabs the server, takes the changes announced up
// to that moment and sends the request only when there were none since
// `count`, then lets go. So no request of read() reaches an owner that
// claimed the clipboard after the offer of that count; once one has, read()
// asks nobody and answers none, and a change that comes while read() waits
// for an answer ends the wait at once: a newer copy always wins. Answers too
// large for one property come in increments (INCR). A transfer under way
// when the clipboard changes goes on while its owner keeps sending, each
// next piece within kPieceAfterChange of the change or of the last piece;
// one whose piece does not come by then is given up, so a stalled transfer
// never holds the newer copy up for longer. An answer known to be larger
// than `maxBytes` (the length of the property it is in, or the size an INCR
// transfer announces) is refused without being read; a transfer that grows
// past it is stopped there. What an INCR transfer given up still sends is
// drained unread (see below).
//
// Waits. Each wait for an owner ends kReplyTimeout after it began, at the
// deadline given to setDeadline() (one deadline for all the waits of a
// capture, INCR pieces included), at a change of the clipboard (offer() and
// read() wait only for the claim they ask; a transfer under way waits as
// said above), and at once, for good, after interrupt().
//
// Requests and answers. Every request is made from a window of its own,
// stamped with a time of the server's taken just before it (two requests may
// share one: nothing tells answers apart by their time), under a server grab
// that also records the owner it reaches (whose window is watched while a
// request waits for it), and names the one property answers go to.
// ClipboardRequestors keeps the book of the windows. An answer is taken for
// the request of the window it comes to: a SelectionNotify by its window and
// target, whatever its time (a refusal stamped CurrentTime too, at once);
// each INCR piece by its window. What is done on one request's window
// concerns that request alone: an owner that sends its next piece when any
// property of the requestor window is deleted is paced by its own transfer,
// and a transfer is put together from its own pieces only, in order, each
// once.
//
// No transfer is left standing. An INCR transfer not taken whole
// (announced over `maxBytes`, grown past it, given up at a deadline, at a
// change or at interrupt()) is drained: its announcement and each piece are
// deleted unread as they come, whether a call is under way or the thread
// waits in idle(), until the owner's empty piece ends it; nothing of it is
// kept. So its owner is free for every other client as soon as it has sent
// its pieces: many owners serve one transfer at a time and answer nobody
// else while one is under way. A request given up (no answer in time, a
// change before the answer) holds its window until its late answer comes
// (deleted unread; one that announces a transfer is drained) or its owner's
// window is destroyed; a transfer being drained holds its window until its
// empty piece; only then does another request use it. A window is never
// destroyed while an answer or a piece may still come to it: an owner
// answering however late meets a window that is there, so it is never ended
// by an X error for answering, and an owner sending pieces is never left
// waiting for the deletion of a piece written to a window that has gone.
//
// Destruction (the application's quit) hears out, before the connection
// closes and takes the windows with it:
//   the transfers still being drained while their owners keep sending, each
//     next piece within kPieceAtClose of the last (of the destruction's
//     start, before the first): an owner paused for a second by a loaded
//     machine meets a window that is there, and many owners (xclip among
//     them) end on the X error a piece written to a window gone raises, the
//     user's copy with them;
//   the answers to requests given up within the last kReplyTimeout (the
//     quit's interrupt gives up the request under way, whose owner may be
//     about to answer), each within kPieceAfterChange of the start or of the
//     last answer or piece: an owner that stays silent costs the quit no more.
// All of it ends kDrainAtClose after the start, also while pieces come
// without pause (the bound is looked at before each event taken): the quit
// waits on no owner for longer. While a transfer is heard out, the
// destruction holds an OwnSaves::Scope: the quit's watchdog
// (App/TerminationSignals) limits the time a quit spends outside Korvid's own
// saves to far less than a transfer may take, and ending the process there
// would leave the owner to the same X error. The wait for a silent owner's
// answer is no such work: it counts against the watchdog's limit. Only a
// transfer that stalls (no piece within kPieceAtClose) or outlasts
// kDrainAtClose is left to the destruction of its window.
//
// An owner that lives on and never answers or stops sending is the one case
// this does not end: past ClipboardRequestors::kMostHeld windows held, the
// one held longest is destroyed. Freed windows are used again (a window is
// made only when none is free), and no atom is named after open().
//
// The connection has no event thread: events wait in the connection until a
// call reads them. In the application one thread of its own makes every call
// and waits in idle() between them (X11ClipboardReader). Calls are
// serialised by the connection's lock; interrupt() may come from any thread.

#include "Platform/Linux/ClipboardRequestors.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class X11Connection;
typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

class X11ClipboardOwner {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds kReplyTimeout{5000};
    // How long the next piece of a transfer under way may take once the
    // clipboard has changed, and the late answer to a request given up at
    // destruction (see above): far longer than an owner that keeps sending
    // takes, short enough that a newer copy (or the quit) is hardly held up.
    static constexpr std::chrono::milliseconds kPieceAfterChange{500};
    // How long the next piece of a transfer drained at destruction may take:
    // an owner the loaded machine pauses for a second or more, or one that
    // sends a piece every few hundred milliseconds, is still heard out.
    static constexpr std::chrono::milliseconds kPieceAtClose{2000};
    // The longest destruction hears out transfers being drained and waits
    // for late answers: an owner that keeps sending gives hundreds of
    // megabytes a second, so this ends all but a transfer far slower than
    // that, and it stays well within the quit's ceiling.
    static constexpr std::chrono::milliseconds kDrainAtClose{5000};
    static constexpr std::size_t kMaxBytes = 256u << 20;

    struct Offer {
        // The changes() count the offer belongs to.
        std::uint64_t stamp = 0;
        // Whether anyone owned the clipboard.
        bool owned = false;
        // The targets the owner listed, without duplicates, in its order;
        // none when it did not answer (or no owner held still long enough).
        std::optional<std::vector<std::string>> targets;
    };

    // None without a reachable display or without the XFixes extension.
    static std::unique_ptr<X11ClipboardOwner> open(const char* displayName = nullptr);
    // On the server that `display` (another connection, e.g. Qt's) talks to.
    static std::unique_ptr<X11ClipboardOwner> openBeside(Display* display);
    ~X11ClipboardOwner();
    X11ClipboardOwner(const X11ClipboardOwner&) = delete;
    X11ClipboardOwner& operator=(const X11ClipboardOwner&) = delete;

    // The changes the server has announced since open(), after a round trip:
    // every change made before this call is counted. Once the server is gone
    // the count stays where it was.
    std::uint64_t changes();
    // The changes counted so far, without a round trip; any thread.
    std::uint64_t changesSeen() const { return changes_.load(); }

    // The offer of the claim standing now (see above).
    Offer offer();

    // The bytes the owner of the claim `stamp` gives for `target`; none when
    // that claim no longer stands (nobody is asked) or changes meanwhile,
    // when the owner refuses or does not answer, when the answer is larger
    // than `maxBytes`, and for a target name no client has ever used.
    std::optional<std::vector<std::uint8_t>> read(std::uint64_t stamp, std::string_view target,
                                                  std::size_t maxBytes = kMaxBytes);

    // Every wait from now on ends at `deadline` at the latest; none: only
    // kReplyTimeout bounds a wait. The calling thread's.
    void setDeadline(std::optional<Clock::time_point> deadline) { deadline_ = deadline; }
    // Ends every wait under way and to come, at once and for good: offer()
    // answers an unsettled offer and read() none from then on. Any thread.
    void interrupt();
    bool isInterrupted() const { return interrupted_.load(); }

    // Waits until an event comes on the connection, `wakeFd` turns readable
    // or interrupt() is called, and takes the events that came (changes, late
    // answers, pieces to drain). Between calls, so that neither waits in the
    // connection. It returns once `wakeFd` turns readable or interrupt() is
    // called also while events keep coming (an owner sending pieces without
    // pause): the next call, or the destruction, takes the rest.
    void idle(int wakeFd);

private:
    struct Atoms;
    struct Request;
    X11ClipboardOwner(std::unique_ptr<X11Connection> connection, int fixesEventBase, std::unique_ptr<Atoms> atoms,
                      unsigned long clockWindow, int interruptFd);

    // Under the connection's lock: handles the events Xlib has read (after a
    // round trip: every one from before it, and maybe some after). Taking a
    // piece drained reads more of them (its round trip), so while owners keep
    // sending this may go on: `enough`, when given, is asked before each
    // event, and once it holds the rest stay queued and the answer is false.
    bool takeQueued(Display* display, const std::function<bool()>& enough = nullptr);
    // Under the connection's lock: takes every event there is, Xlib's and the
    // connection's, and sends what taking them asked for. Nothing is left in
    // Xlib's queue after it, where a poll of the connection would miss it,
    // unless `enough` stopped it (as above: the answer is then false), which
    // bounds a batch that owners sending without pause would make endless.
    bool takeAll(Display* display, const std::function<bool()>& enough = nullptr);
    // One event that answers no wait under way: a change is counted, a late
    // answer is put away, a piece drained.
    void take(Display* display, const XEvent& event);
    // Reads events until `match` accepts one (answered in `event`), taking
    // every other; false at the deadline (`until`, or the one set), after
    // interrupt(), when the connection ends and once the count has moved
    // past `givenUpAfter`: at once, or with `goesOnAfterChange`
    // kPieceAfterChange after the wait saw it move.
    template <typename Match>
    bool waitFor(Display* display, Clock::time_point until, XEvent& event, Match match,
                 std::optional<std::uint64_t> givenUpAfter, bool goesOnAfterChange = false);
    // A time of the server's, after every request sent before.
    unsigned long serverTime(Display* display);
    // Does what the book asks after a step.
    void apply(Display* display, const ClipboardRequestors::Effects& effects);
    // Deletes unread what the answer property of `window`, which drains a
    // transfer, holds: the announcement or a piece (the book is told).
    void drain(Display* display, unsigned long window);
    // Takes events until no transfer is drained any more and no request
    // given up within kReplyTimeout waits for its answer, the next piece has
    // not come within kPieceAtClose (while a transfer is drained; the next
    // answer within kPieceAfterChange otherwise) or kDrainAtClose has passed
    // (also in the middle of events that keep coming); for the destructor,
    // holding an OwnSaves::Scope while a transfer is drained.
    void hearOutDrains(Display* display);
    // The window the next request is made from (see above).
    unsigned long requestor(Display* display);
    // Asks the owner of the claim `stamp` for `target` from a window of its
    // own; none when that claim no longer stands, nobody owns the clipboard
    // (`owned` false) or the wait for a server time ends.
    std::optional<Request> ask(Display* display, unsigned long target, std::uint64_t stamp, bool& owned);
    // Waits for the answer to `request` (see above).
    std::optional<std::vector<std::uint8_t>> receive(Display* display, const Request& request, std::size_t maxBytes,
                                                     std::optional<std::uint64_t> givenUpAfter);

    std::unique_ptr<X11Connection> connection_;
    int fixesEventBase_;
    std::unique_ptr<Atoms> atoms_;
    // Appended to for the server's time; never a requestor.
    unsigned long clockWindow_;
    ClipboardRequestors requestors_;
    int interruptFd_;
    std::atomic<std::uint64_t> changes_{0};
    // Pieces drained so far.
    std::uint64_t piecesDrained_ = 0;
    std::atomic<bool> interrupted_{false};
    std::optional<Clock::time_point> deadline_;
    // When a request was last given up unanswered.
    std::optional<Clock::time_point> lastGivenUp_;
    std::optional<Offer> offer_;
};
