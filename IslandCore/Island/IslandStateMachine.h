#pragma once

#include "IslandCore/Island/CloseBlocker.h"
#include "IslandCore/Island/IslandEvent.h"
#include "IslandCore/Island/IslandPresentation.h"
#include "IslandCore/Island/IslandTransition.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The single authority over the island's presentation, its pin and the
// selected section. A plain value: the controller feeds it events one at a
// time and animates by the returned transition.
//
// Invariant: selectedSection is absent only while sections is empty, and is
// otherwise one of sections.
class IslandStateMachine {
public:
    IslandStateMachine(std::vector<std::string> sections, IslandPresentation presentation);

    IslandPresentation presentation() const { return presentation_; }
    bool isPinned() const { return isPinned_; }
    const std::vector<std::string>& sections() const { return sections_; }
    const std::optional<std::string>& selectedSection() const { return selectedSection_; }

    // Written by the owner just before the events that blockers can veto.
    std::set<CloseBlocker> closeBlockers;

    // Replaces the section list; keeps the selection when it is still
    // listed, else selects the first section (none for an empty list).
    void setSections(std::vector<std::string> sections);

    // Selects a listed section without touching presentation or pin.
    // Returns false, changing nothing, for an unlisted or already selected id.
    bool focus(const std::string& id);

    IslandTransition handle(const IslandEvent& event);

    // Moves the selection by step sections, clamped to the ends of the list
    // (no wrap-around); presentation and pin stay.
    IslandTransition page(int64_t step);

    friend bool operator==(const IslandStateMachine&, const IslandStateMachine&) = default;

private:
    bool isListed(const std::string& id) const;
    bool isBlocked() const { return !closeBlockers.empty(); }
    IslandTransition close(bool unpin);

    IslandPresentation presentation_;
    bool isPinned_ = false;
    std::vector<std::string> sections_;
    std::optional<std::string> selectedSection_;
};
