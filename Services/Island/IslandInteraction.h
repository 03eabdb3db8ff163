#pragma once

// The close blockers in force: a view begins one while a text field is
// being edited (textInput), a menu is open (menu) or a modal panel or alert
// is up (popover), and ends it afterwards; begins are counted, so two fields
// may hold the same blocker. The island itself adds `drag` while the left
// button is held. Main thread only.
//
//   IslandInteraction::shared().begin(CloseBlocker::textInput);   // field gains focus
//   IslandInteraction::shared().end(CloseBlocker::textInput);     // field loses focus
//
//   Cancellable hold = IslandInteraction::shared().hold(CloseBlocker::popover);
//   dialog.exec();                                                 // ends with `hold`

#include "IslandCore/Island/CloseBlocker.h"
#include "Platform/Cancellable.h"
#include "Platform/Published.h"

#include <cstdint>
#include <map>
#include <set>

class IslandInteraction {
public:
    using Blockers = std::set<CloseBlocker>;

    // The one set of the process; made on first use, never released.
    static IslandInteraction& shared();

    IslandInteraction() = default;
    IslandInteraction(const IslandInteraction&) = delete;
    IslandInteraction& operator=(const IslandInteraction&) = delete;

    // Counts one more begin and puts the blocker in force (announced every time).
    void begin(CloseBlocker blocker);
    // Counts one begin less (never below 0); the last one lifts the blocker.
    void end(CloseBlocker blocker);
    // begin() now and end() when the handle is cancelled or destroyed; the
    // handle must not outlive this object.
    [[nodiscard]] Cancellable hold(CloseBlocker blocker);

    // The blockers in force; observers learn of every begin and of every end
    // that lifts one.
    const Published<Blockers>& blockers() const { return blockers_; }
    // Outstanding begins of one blocker.
    int64_t count(CloseBlocker blocker) const;

    // What keeps the island open when the hover-close time is up: the
    // blockers, plus `drag` while the left button is held.
    Blockers hoverCloseBlockers(bool leftButtonHeld) const;
    // What keeps it open against a click in another application: the
    // blockers without `textInput`.
    Blockers clickOutsideBlockers() const;

private:
    Published<Blockers> blockers_;
    std::map<CloseBlocker, int64_t> counts_;
};
