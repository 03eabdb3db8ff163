// The bookkeeping of the clipboard reader's requestor windows, without an X
// server: which request each window serves, what is held and why, which
// transfers are drained, what frees a window, and which window the next
// request uses.

#include "Platform/Linux/ClipboardRequestors.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace {

using Requestors = ClipboardRequestors;
using Id = Requestors::Id;
using State = Requestors::State;
using Ending = Requestors::Ending;
using Effects = Requestors::Effects;

constexpr Id kTargets = 10;
constexpr Id kText = 11;
constexpr Id kOwner = 100;
constexpr Id kOtherOwner = 200;

// One step and what the X side is told to do after it.
struct Step {
    std::function<Effects(Requestors&)> act;
    Effects effects;
};

Step add(Id window) {
    return {[window](Requestors& r) { return r.add(window); }, {}};
}
Step ask(Id window, Id target, Id owner) {
    return {[=](Requestors& r) {
                r.ask(window, target, owner);
                return Effects{};
            },
            {}};
}
Step end(Id window, Ending ending, Effects effects = {}) {
    return {[=](Requestors& r) { return r.end(window, ending); }, std::move(effects)};
}
// An answer for `target` comes to `window` with no wait for it, as the owner
// watch hands it over: taken only when it is the late answer of its request.
Step arrives(Id window, Id target, bool announcesTransfer, Effects effects = {}) {
    return {[=](Requestors& r) {
                if (!r.awaitsLateAnswer(window, target)) return Effects{};
                return r.answeredLate(window, announcesTransfer);
            },
            std::move(effects)};
}
// A piece of the transfer drained on `window` was deleted; `last`: the empty one.
Step piece(Id window, bool last, Effects effects = {}) {
    return {[=](Requestors& r) { return r.pieceDrained(window, last); }, std::move(effects)};
}
Step destroyed(Id owner, Effects effects = {}) {
    return {[=](Requestors& r) { return r.ownerDestroyed(owner); }, std::move(effects)};
}

// Effects of windows turning free (emptied) and owners no longer watched.
Effects freed(std::vector<Id> windows, std::vector<Id> unwatched = {}) {
    return Effects{{}, std::move(windows), {}, std::move(unwatched)};
}
// Effects of windows that drain their transfer from now on.
Effects draining(std::vector<Id> windows) { return Effects{{}, {}, std::move(windows), {}}; }

TEST(ClipboardRequestorsTests, AWindowTurnsFreeOnlyOnceNothingMoreCanComeToIt) {
    const struct {
        const char* what;
        std::vector<Step> steps;
        std::map<Id, State> states;
        // The window the next request uses; none: a new one.
        std::optional<Id> next;
    } cases[] = {
        {"an answer frees the window and its owner is watched no more",
         {add(1), ask(1, kTargets, kOwner), end(1, Ending::answered, freed({1}, {kOwner}))},
         {{1, State::free}},
         1},
        {"a request given up holds its window until the late answer comes, left unread",
         {add(1), ask(1, kTargets, kOwner), end(1, Ending::unanswered),
          arrives(1, kTargets, false, freed({1}, {kOwner}))},
         {{1, State::free}},
         1},
        // Its owner waits for each piece to be deleted before it sends the
        // next, and may answer no other client meanwhile.
        {"a late answer announcing a transfer is drained, the window held until the empty piece",
         {add(1), ask(1, kTargets, kOwner), end(1, Ending::unanswered), arrives(1, kTargets, true, draining({1})),
          piece(1, false), piece(1, false)},
         {{1, State::draining}},
         std::nullopt},
        {"a transfer not taken whole is drained until its empty piece frees the window",
         {add(1), ask(1, kText, kOwner), end(1, Ending::draining, draining({1})), piece(1, false),
          piece(1, true, freed({1}, {kOwner}))},
         {{1, State::free}},
         1},
        {"a piece counts only on a window that drains",
         {add(1), add(2), add(3), ask(1, kText, kOwner), ask(2, kText, kOwner), end(2, Ending::unanswered),
          piece(1, true), piece(2, true), piece(3, true)},
         {{1, State::asked}, {2, State::unanswered}, {3, State::free}},
         3},
        {"an answer for another target is not the late answer",
         {add(1), ask(1, kText, kOwner), end(1, Ending::unanswered), arrives(1, kTargets, false)},
         {{1, State::unanswered}},
         std::nullopt},
        // The wait under way takes its own answer; a drained transfer's owner answers nothing more.
        {"an answer to a request under way or a draining window is no late answer",
         {add(1), ask(1, kText, kOwner), arrives(1, kText, false), add(2), ask(2, kText, kOwner),
          end(2, Ending::draining, draining({2})), arrives(2, kText, false)},
         {{1, State::asked}, {2, State::draining}},
         std::nullopt},
        {"a destroyed owner frees what its requests hold, and is not named again",
         {add(1), add(2), add(3), ask(1, kTargets, kOwner), end(1, Ending::unanswered), ask(2, kText, kOwner),
          end(2, Ending::draining, draining({2})), ask(3, kTargets, kOtherOwner), end(3, Ending::unanswered),
          destroyed(kOwner, freed({1, 2})), piece(2, true)},
         {{1, State::free}, {2, State::free}, {3, State::unanswered}},
         1},
        // Nothing more comes to either window: nothing is drained.
        {"an owner destroyed while it is asked holds nothing once the request ends",
         {add(1), add(2), ask(1, kTargets, kOwner), ask(2, kText, kOwner), destroyed(kOwner),
          end(1, Ending::unanswered, freed({1})), end(2, Ending::draining, freed({2}))},
         {{1, State::free}, {2, State::free}},
         1},
        {"an owner is watched while any window waits for it",
         {add(1), add(2), add(3), ask(1, kTargets, kOwner), end(1, Ending::unanswered), ask(2, kText, kOwner),
          end(2, Ending::draining, draining({2})), ask(3, kText, kOwner), end(3, Ending::answered, freed({3})),
          arrives(1, kTargets, false, freed({1})), piece(2, true, freed({2}, {kOwner}))},
         {{1, State::free}, {2, State::free}, {3, State::free}},
         3},
        {"the free window freed longest ago is used first",
         {add(1), add(2), ask(1, kTargets, kOwner), end(1, Ending::answered, freed({1}, {kOwner}))},
         {{1, State::free}, {2, State::free}},
         2},
        {"a window the book does not hold is neither asked nor freed",
         {ask(7, kTargets, kOwner), end(7, Ending::answered), destroyed(kOwner)},
         {},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Requestors requestors;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            EXPECT_EQ(c.steps[i].act(requestors), c.steps[i].effects);
        }
        for (const auto& [window, state] : c.states) EXPECT_EQ(requestors.stateOf(window), state) << window;
        EXPECT_EQ(requestors.windows(), c.states.size());
        EXPECT_EQ(requestors.freeWindow(), c.next);
    }
}

// Requests made one after another as the owner watch makes them: the free
// window freed longest ago, else a new one. What owners leave held decides
// how many windows there are, never how many requests were made.
TEST(ClipboardRequestorsTests, WindowsAreUsedAgainSoTheyNumberNoMoreThanTheRequestsHeldAtOnce) {
    const auto request = [](Requestors& requestors, Id& made, Id target, Id owner, Ending ending) {
        auto window = requestors.freeWindow();
        if (!window) {
            window = ++made;
            requestors.add(*window);
        }
        requestors.ask(*window, target, owner);
        requestors.end(*window, ending);
        return *window;
    };
    const struct {
        const char* what;
        // How the first request ends; every later one is refused.
        Ending first;
        std::size_t windows;
    } cases[] = {
        {"every request answered", Ending::answered, 1},
        {"the first given up, then each refused", Ending::unanswered, 2},
        {"the first drained, then each refused", Ending::draining, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Requestors requestors;
        Id made = 0;
        const Id first = request(requestors, made, kTargets, kOwner, c.first);
        for (int claim = 0; claim < 150; ++claim) request(requestors, made, kTargets, kOwner, Ending::answered);
        EXPECT_EQ(requestors.windows(), c.windows);
        EXPECT_EQ(requestors.held(), c.windows - 1);
        // What the first left held is freed only by its owner's end.
        EXPECT_EQ(requestors.ownerDestroyed(kOwner), c.first == Ending::answered ? Effects{} : freed({first}));
        EXPECT_EQ(requestors.held(), 0u);
    }
}

// An owner that lives on and never answers: past kMostHeld held, the window
// held longest is dropped (destroyed) for each new one, and an owner no
// window waits for any more is no longer watched.
TEST(ClipboardRequestorsTests, PastTheMostHeldTheWindowHeldLongestIsDropped) {
    Requestors requestors;
    for (Id window = 1; window <= Requestors::kMostHeld; ++window) {
        EXPECT_EQ(requestors.add(window), Effects{});
        requestors.ask(window, kTargets, kOwner + window);
        requestors.end(window, window % 2 ? Ending::unanswered : Ending::draining);
    }
    EXPECT_EQ(requestors.freeWindow(), std::nullopt);
    const Id next = Requestors::kMostHeld + 1;
    EXPECT_EQ(requestors.add(next), (Effects{{1}, {}, {}, {kOwner + 1}}));
    requestors.ask(next, kTargets, kOwner + 2);
    EXPECT_EQ(requestors.end(next, Ending::unanswered), Effects{});
    // The owner of window 2 is waited for by the new window too.
    EXPECT_EQ(requestors.add(next + 1), (Effects{{2}, {}, {}, {}}));
    EXPECT_EQ(requestors.held(), Requestors::kMostHeld - 1);
    EXPECT_EQ(requestors.windows(), Requestors::kMostHeld);
    EXPECT_EQ(requestors.stateOf(1), std::nullopt);
    EXPECT_EQ(requestors.stateOf(next + 1), State::free);
}

// A transfer drained is alive while its pieces come: past kMostHeld, the
// window dropped is the one held longest without a word from its owner, so
// a transfer still being sent is not cut off (which would leave its owner
// waiting for good) for the sake of a request whose owner never answered.
TEST(ClipboardRequestorsTests, PastTheMostHeldADrainWhosePiecesKeepComingIsKept) {
    const struct {
        const char* what;
        bool pieceCame;
        Id dropped;
    } cases[] = {
        {"no piece since it began to drain", false, 1},
        {"a piece since then", true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Requestors requestors;
        for (Id window = 1; window <= Requestors::kMostHeld; ++window) {
            requestors.add(window);
            requestors.ask(window, kTargets, kOwner + window);
            requestors.end(window, window == 1 ? Ending::draining : Ending::unanswered);
        }
        if (c.pieceCame) {
            EXPECT_EQ(requestors.pieceDrained(1, false), Effects{});
        }
        EXPECT_EQ(requestors.add(Requestors::kMostHeld + 1), (Effects{{c.dropped}, {}, {}, {kOwner + c.dropped}}));
        EXPECT_EQ(requestors.stateOf(c.dropped), std::nullopt);
        EXPECT_EQ(requestors.held(), Requestors::kMostHeld - 1);
    }
}

}  // namespace
