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
// asked for TARGETS after it, and a round trip after the answer must find no
// further change. When one comes (before the answer, the wait for it ends
// there), the owner standing then is asked, three times at most; after that
// the targets are none. The list is kept for its count, so asking again
// before the next change asks no owner.
//
// read(count, target) sends its request only while the claim of `count`
// still stands: it grabs the server, takes the changes announced up to that
// moment and sends the request only when there were none since `count`, then
// lets go. So no request of read() reaches an owner that claimed the
// clipboard after the offer of that count; once one has, read() asks nobody
// and answers none. Answers too large for one property come in increments
// (INCR).
//
// An answer is taken only for the request it was asked for: requests are
// made one at a time, and one given up (the owner changed before a TARGETS
// answer, or did not answer whole) leaves behind the window it was made from.
// Whatever that owner sends later goes to a window that is no longer read
// (kept, so that the owner gets no error for it, until kRetiredWindows later
// ones have been left behind too).
//
// An owner that does not answer within kReplyTimeout (for each increment)
// gives none, and so does an answer over kMaxBytes. Every request waits on
// the calling thread: a client that owns the clipboard must not ask itself
// from the thread that answers (Qt's clipboard is read through Qt while Qt
// owns it).
//
// The connection has no event thread: events wait in the connection until a
// call reads them, so the program is not woken for them. Any thread; calls
// are serialised by the connection's lock.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class X11Connection;
typedef struct _XDisplay Display;

class X11ClipboardOwner {
public:
    static constexpr std::chrono::milliseconds kReplyTimeout{5000};
    static constexpr std::size_t kMaxBytes = 256u << 20;
    // How many windows of requests given up are kept (see above).
    static constexpr std::size_t kRetiredWindows = 16;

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

    // The offer of the claim standing now (see above).
    Offer offer();

    // The bytes the owner of the claim `stamp` gives for `target`; none when
    // that claim no longer stands (nobody is asked), when the owner refuses
    // or does not answer, and for a target name no client has ever used.
    std::optional<std::vector<std::uint8_t>> read(std::uint64_t stamp, std::string_view target);

private:
    struct Atoms;
    X11ClipboardOwner(std::unique_ptr<X11Connection> connection, int fixesEventBase, std::unique_ptr<Atoms> atoms);

    // Under the connection's lock: counts the changes among the events Xlib
    // has read (after a round trip: every one from before it, and maybe some
    // after).
    void takeQueued(Display* display);
    // Asks the owner for `target`; answers the property the answer goes to.
    unsigned long ask(Display* display, unsigned long target);
    // Waits for the answer to ask(), counting the changes that come meanwhile;
    // with `givenUpAfter`, none once the count has moved past it.
    std::optional<std::vector<std::uint8_t>> receive(Display* display, unsigned long target, unsigned long property,
                                                     std::optional<std::uint64_t> givenUpAfter = std::nullopt);
    // Requests are made from a new window from now on.
    void retireWindow(Display* display);

    std::unique_ptr<X11Connection> connection_;
    int fixesEventBase_;
    std::unique_ptr<Atoms> atoms_;
    std::uint64_t changes_ = 0;
    std::optional<Offer> offer_;
};
