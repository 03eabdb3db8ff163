#include "Platform/Linux/ClipboardRequestors.h"

#include <algorithm>

namespace {

bool isHeld(ClipboardRequestors::State state) {
    return state == ClipboardRequestors::State::unanswered || state == ClipboardRequestors::State::draining;
}

}  // namespace

ClipboardRequestors::Window* ClipboardRequestors::find(Id window) {
    for (auto& each : windows_)
        if (each.id == window) return &each;
    return nullptr;
}

const ClipboardRequestors::Window* ClipboardRequestors::find(Id window) const {
    for (const auto& each : windows_)
        if (each.id == window) return &each;
    return nullptr;
}

std::optional<ClipboardRequestors::Id> ClipboardRequestors::freeWindow() const {
    const Window* chosen = nullptr;
    for (const auto& each : windows_)
        if (each.state == State::free && (!chosen || each.since < chosen->since)) chosen = &each;
    if (!chosen) return std::nullopt;
    return chosen->id;
}

ClipboardRequestors::Effects ClipboardRequestors::add(Id window) {
    Effects effects;
    if (find(window)) return effects;
    if (held() >= kMostHeld) {
        // The one held longest without a word from its owner. A held window's
        // owner is still there: one whose owner went turned free at once.
        auto oldest = windows_.end();
        for (auto each = windows_.begin(); each != windows_.end(); ++each)
            if (isHeld(each->state) && (oldest == windows_.end() || each->since < oldest->since)) oldest = each;
        const Window dropped = *oldest;
        windows_.erase(oldest);
        effects.destroyed.push_back(dropped.id);
        unwatchUnlessWaitedFor(dropped.owner, effects);
    }
    windows_.push_back(Window{window, State::free, 0, 0, false, ++turn_});
    return effects;
}

void ClipboardRequestors::ask(Id window, Id target, Id owner) {
    Window* asking = find(window);
    if (!asking || asking->state != State::free) return;
    asking->state = State::asked;
    asking->target = target;
    asking->owner = owner;
    asking->ownerGone = false;
}

ClipboardRequestors::Effects ClipboardRequestors::end(Id window, Ending ending) {
    Effects effects;
    Window* ended = find(window);
    if (!ended || ended->state != State::asked) return effects;
    // Nothing more comes from an owner that has gone.
    if (ending == Ending::answered || ended->ownerGone) {
        free(*ended, effects);
        return effects;
    }
    if (ending == Ending::draining) {
        drain(*ended, effects);
        return effects;
    }
    ended->state = State::unanswered;
    ended->since = ++turn_;
    return effects;
}

bool ClipboardRequestors::awaitsLateAnswer(Id window, Id target) const {
    const Window* found = find(window);
    return found && found->state == State::unanswered && found->target == target;
}

ClipboardRequestors::Effects ClipboardRequestors::answeredLate(Id window, bool announcesTransfer) {
    Effects effects;
    Window* answered = find(window);
    if (!answered || answered->state != State::unanswered) return effects;
    if (announcesTransfer)
        drain(*answered, effects);
    else
        free(*answered, effects);
    return effects;
}

ClipboardRequestors::Effects ClipboardRequestors::pieceDrained(Id window, bool last) {
    Effects effects;
    Window* drained = find(window);
    if (!drained || drained->state != State::draining) return effects;
    if (last)
        free(*drained, effects);
    else
        drained->since = ++turn_;
    return effects;
}

ClipboardRequestors::Effects ClipboardRequestors::ownerDestroyed(Id owner) {
    Effects effects;
    for (auto& each : windows_) {
        if (each.state == State::free || each.owner != owner) continue;
        each.ownerGone = true;
        // A request under way frees its window as it ends.
        if (isHeld(each.state)) free(each, effects);
    }
    return effects;
}

std::optional<ClipboardRequestors::State> ClipboardRequestors::stateOf(Id window) const {
    const Window* found = find(window);
    if (!found) return std::nullopt;
    return found->state;
}

std::size_t ClipboardRequestors::held() const {
    return static_cast<std::size_t>(
        std::count_if(windows_.begin(), windows_.end(), [](const Window& each) { return isHeld(each.state); }));
}

std::size_t ClipboardRequestors::draining() const {
    return static_cast<std::size_t>(std::count_if(windows_.begin(), windows_.end(),
                                                  [](const Window& each) { return each.state == State::draining; }));
}

void ClipboardRequestors::free(Window& window, Effects& effects) {
    const Id owner = window.owner;
    const bool gone = window.ownerGone;
    window.state = State::free;
    window.target = 0;
    window.owner = 0;
    window.ownerGone = false;
    window.since = ++turn_;
    effects.emptied.push_back(window.id);
    // A destroyed window is watched no more (and naming it would be an error).
    if (!gone) unwatchUnlessWaitedFor(owner, effects);
}

void ClipboardRequestors::drain(Window& window, Effects& effects) {
    window.state = State::draining;
    window.since = ++turn_;
    effects.drained.push_back(window.id);
}

void ClipboardRequestors::unwatchUnlessWaitedFor(Id owner, Effects& effects) const {
    if (owner == 0) return;
    const bool waitedFor = std::any_of(windows_.begin(), windows_.end(), [owner](const Window& each) {
        return each.state != State::free && each.owner == owner;
    });
    if (!waitedFor) effects.unwatched.push_back(owner);
}
