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
//   parked      it holds an INCR transfer that was not taken whole: the owner
//               waits for the property to be deleted, which would make it
//               send more.
// An unanswered window turns free once its late answer has come (left unread
// and emptied), unless that answer announces a transfer: the window is then
// parked, since deleting the announcement would ask for the transfer. An
// unanswered or parked window turns free when the owner's window its request
// reached is destroyed: nothing more can come from there.
//
// Windows are never destroyed while something may still come to them: many
// owners end on the X error an answer to a destroyed window raises, and the
// user's clipboard goes with them. An owner that never answers and lives on
// is the one case that holds windows for good: past kMostHeld held, the one
// held longest is dropped (destroyed) to make room. A request takes the free
// window freed longest ago and a window is made only when none is free, so
// there are never more windows than requests outstanding at once, and never
// more than kMostHeld.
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

    // The most windows held for requests given up or transfers left
    // unfinished: far more than owners that answer late ever leave at once.
    static constexpr std::size_t kMostHeld = 1024;

    enum class State { free, asked, unanswered, parked };

    // How the request under way on a window ended.
    enum class Ending {
        // Its answer came (a refusal, or data taken or left unread for its
        // size): nothing more comes.
        answered,
        // Given up before its answer came.
        unanswered,
        // Its INCR transfer was not taken whole.
        parked,
    };

    // What the X side does after a step, in this order.
    struct Effects {
        // Windows dropped from the book, to be destroyed.
        std::vector<Id> destroyed;
        // Windows that turned free: their answer property is deleted
        // (whatever came there is left unread).
        std::vector<Id> emptied;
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
    // The owner's window `owner` was destroyed.
    Effects ownerDestroyed(Id owner);

    // None for a window the book does not hold.
    std::optional<State> stateOf(Id window) const;
    // Windows unanswered or parked.
    std::size_t held() const;
    std::size_t windows() const { return windows_.size(); }

private:
    struct Window {
        Id id = 0;
        State state = State::free;
        // The request made from it: its target and the owner's window it reached.
        Id target = 0;
        Id owner = 0;
        // That owner's window was destroyed: nothing more comes from it.
        bool ownerGone = false;
        // When it last turned free, unanswered or parked, as a running number.
        std::uint64_t since = 0;
    };

    Window* find(Id window);
    const Window* find(Id window) const;
    // `window` turns free; its owner is unwatched once nothing waits for it.
    void free(Window& window, Effects& effects);
    // Adds `owner` to the unwatched ones when no window waits for it any more.
    void unwatchUnlessWaitedFor(Id owner, Effects& effects) const;

    std::vector<Window> windows_;
    std::uint64_t turn_ = 0;
};
