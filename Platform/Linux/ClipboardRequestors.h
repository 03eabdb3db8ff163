#pragma once

// The requestor windows of the clipboard reader's selection requests
// (X11ClipboardOwner), and what may still come to each. Every request is made
// from a window of its own, so whatever an owner does for a request (writes
// its answer, refuses it with or without a time, sends a piece of an INCR
// transfer, waits for its property to be deleted) concerns that request's
// window alone: an answer is matched to its request by the window it comes
// to, and no transfer is ever paced by what is done on another request's
// window (some owners send their next piece when any property of the
// requestor window is deleted).
//
// A window is
//   free        nothing more can come to it: the next request may use it;
//   asked       its request is under way (its answer or its transfer is awaited);
//   unanswered  its request was given up before the answer came, which may still come;
//   draining    an INCR transfer that is not taken whole comes to it: each
//               piece is deleted unread as it comes (which asks the owner for
//               the next), until the owner's empty piece ends the transfer.
// An unanswered window turns free once its late answer has come (left unread
// and emptied), unless that answer announces a transfer: the window then
// drains it, and deleting the announcement asks for its first piece. A
// draining window turns free with the transfer's empty piece. An unanswered
// or draining window turns free when the owner's window its request reached
// is destroyed: nothing more can come from there.
//
// No transfer is ever left standing: many owners serve one transfer at a time
// and answer no other client until the one under way has ended, so an owner
// left waiting for a deletion would keep the user's copy from every program.
// Windows are never destroyed while something may still come to them either:
// many owners end on the X error an answer to a destroyed window raises, and
// an owner sending pieces waits for good for the deletion of a piece it wrote
// to a window that is gone; the user's clipboard goes with both. An owner that
// never answers or stops sending and lives on is the one case that holds
// windows for good: past kMostHeld held, the one held longest without a word
// from its owner (a piece drained is one) is dropped (destroyed) to make room.
// A request takes the free window freed longest ago and a window is made only
// when none is free, so there are never more windows than requests
// outstanding at once, and never more than kMostHeld.
//
// It knows no X: windows, owners and targets are X ids as plain numbers, and
// what the X side must do after a step is answered as Effects.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class ClipboardRequestors {
public:
    using Id = std::uint64_t;

    // The most windows held for requests given up or transfers being
    // drained: far more than owners that answer late ever leave at once.
    static constexpr std::size_t kMostHeld = 1024;

    enum class State { free, asked, unanswered, draining };

    // How the request under way on a window ended.
    enum class Ending {
        // Its answer came (a refusal, data taken or left unread for its
        // size, or an INCR transfer taken to its empty piece): nothing more
        // comes.
        answered,
        // Given up before its answer came.
        unanswered,
        // Its INCR transfer was not taken whole: the rest is drained.
        draining,
    };

    // What the X side does after a step, in this order.
    struct Effects {
        // Windows dropped from the book, to be destroyed.
        std::vector<Id> destroyed;
        // Windows that turned free: their answer property is deleted
        // (whatever came there is left unread).
        std::vector<Id> emptied;
        // Windows that drain a transfer from now on: what their answer
        // property holds is deleted unread (an announcement, or a piece,
        // told with pieceDrained()), and so is every piece that comes later.
        std::vector<Id> drained;
        // Owners' windows no request waits for any more: no longer watched.
        std::vector<Id> unwatched;

        friend bool operator==(const Effects&, const Effects&) = default;
    };

    // The window the next request is made from: the free one freed longest
    // ago; none when none is free (make one and add() it).
    std::optional<Id> freeWindow() const;
    // A window made for the next request, free. With kMostHeld held, the
    // one held longest is dropped.
    Effects add(Id window);
    // The request from `window` (free) for `target` reaches the owner's
    // window `owner`, which is watched for its destruction from now on.
    void ask(Id window, Id target, Id owner);
    // The request under way on `window` ended.
    Effects end(Id window, Ending ending);

    // Whether an answer for `target` that comes to `window` with no wait for
    // it is the late answer of the request given up there.
    bool awaitsLateAnswer(Id window, Id target) const;
    // That late answer came; `announcesTransfer`: its property holds an INCR
    // announcement.
    Effects answeredLate(Id window, bool announcesTransfer);
    // A piece of the transfer `window` drains was deleted unread; `last`: it
    // was the empty piece that ends the transfer. Nothing for a window that
    // drains nothing.
    Effects pieceDrained(Id window, bool last);
    // The owner's window `owner` was destroyed.
    Effects ownerDestroyed(Id owner);

    // None for a window the book does not hold.
    std::optional<State> stateOf(Id window) const;
    // Windows unanswered or draining.
    std::size_t held() const;
    // Windows draining.
    std::size_t draining() const;
    std::size_t windows() const { return windows_.size(); }

private:
    struct Window {
        Id id = 0;
        State state = State::free;
        // The request made from it: its target and the owner's window it reached.
        Id target = 0;
        Id owner = 0;
        // That owner's window was destroyed while the request was under way:
        // nothing more comes from it.
        bool ownerGone = false;
        // When it last turned free, unanswered or draining, or last had a
        // piece drained, as a running number.
        std::uint64_t since = 0;
    };

    Window* find(Id window);
    const Window* find(Id window) const;
    // `window` turns free; its owner is unwatched once nothing waits for it.
    void free(Window& window, Effects& effects);
    // `window` drains its transfer from now on.
    void drain(Window& window, Effects& effects);
    // Adds `owner` to the unwatched ones when no window waits for it any more.
    void unwatchUnlessWaitedFor(Id owner, Effects& effects) const;

    std::vector<Window> windows_;
    std::uint64_t turn_ = 0;
};
