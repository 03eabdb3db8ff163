#include "Services/Island/IslandInteraction.h"

IslandInteraction& IslandInteraction::shared() {
    static IslandInteraction* interaction = new IslandInteraction();  // kept for the process
    return *interaction;
}

void IslandInteraction::begin(CloseBlocker blocker) {
    ++counts_[blocker];
    Blockers next = blockers_.value();
    next.insert(blocker);
    blockers_.set(std::move(next));
}

void IslandInteraction::end(CloseBlocker blocker) {
    int64_t& count = counts_[blocker];
    const int64_t before = count;
    count = before > 0 ? before - 1 : 0;
    if (before - 1 > 0 || !blockers_.value().contains(blocker)) return;
    Blockers next = blockers_.value();
    next.erase(blocker);
    blockers_.set(std::move(next));
}

Cancellable IslandInteraction::hold(CloseBlocker blocker) {
    begin(blocker);
    return Cancellable([this, blocker] { end(blocker); });
}

int64_t IslandInteraction::count(CloseBlocker blocker) const {
    const auto it = counts_.find(blocker);
    return it == counts_.end() ? 0 : it->second;
}

IslandInteraction::Blockers IslandInteraction::hoverCloseBlockers(bool leftButtonHeld) const {
    Blockers blockers = blockers_.value();
    if (leftButtonHeld) blockers.insert(CloseBlocker::drag);
    return blockers;
}

IslandInteraction::Blockers IslandInteraction::clickOutsideBlockers() const {
    Blockers blockers = blockers_.value();
    blockers.erase(CloseBlocker::textInput);
    return blockers;
}
