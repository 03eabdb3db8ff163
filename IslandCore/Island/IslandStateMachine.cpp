#include "IslandCore/Island/IslandStateMachine.h"

#include <algorithm>
#include <utility>

using Kind = IslandEvent::Kind;

IslandStateMachine::IslandStateMachine(std::vector<std::string> sections, IslandPresentation presentation)
    : presentation_(presentation), sections_(std::move(sections)) {
    if (!sections_.empty()) selectedSection_ = sections_.front();
}

bool IslandStateMachine::isListed(const std::string& id) const {
    return std::find(sections_.begin(), sections_.end(), id) != sections_.end();
}

void IslandStateMachine::setSections(std::vector<std::string> sections) {
    sections_ = std::move(sections);
    if (selectedSection_ && isListed(*selectedSection_)) return;
    selectedSection_ = sections_.empty() ? std::nullopt : std::optional<std::string>(sections_.front());
}

bool IslandStateMachine::focus(const std::string& id) {
    if (!isListed(id) || selectedSection_ == id) return false;
    selectedSection_ = id;
    return true;
}

IslandTransition IslandStateMachine::close(bool unpin) {
    presentation_ = IslandPresentation::compact;
    if (unpin) isPinned_ = false;
    return IslandTransition::dismiss;
}

IslandTransition IslandStateMachine::handle(const IslandEvent& event) {
    // unconceal and conceal behave alike from every presentation.
    if (event.kind == Kind::unconceal) {
        if (presentation_ != IslandPresentation::hidden) return IslandTransition::none;
        presentation_ = IslandPresentation::compact;
        return IslandTransition::reveal;
    }
    if (event.kind == Kind::conceal) {
        if (presentation_ == IslandPresentation::hidden) return IslandTransition::none;
        presentation_ = IslandPresentation::hidden;
        isPinned_ = false;
        return IslandTransition::dismiss;
    }

    switch (presentation_) {
    case IslandPresentation::hidden: return IslandTransition::none;

    case IslandPresentation::compact:
        switch (event.kind) {
        case Kind::selectSection:
            if (!isListed(event.sectionID)) return IslandTransition::none;
            selectedSection_ = event.sectionID;
            presentation_ = IslandPresentation::full;
            return IslandTransition::reveal;
        case Kind::hoverOpenElapsed:
        case Kind::swipeDown: presentation_ = IslandPresentation::expanded; return IslandTransition::reveal;
        case Kind::click:
            presentation_ = IslandPresentation::full;
            isPinned_ = true;
            return IslandTransition::reveal;
        case Kind::comeBack:
            if (isListed(event.sectionID)) selectedSection_ = event.sectionID;
            presentation_ = IslandPresentation::full;
            isPinned_ = true;
            return IslandTransition::reveal;
        default: return IslandTransition::none;
        }

    case IslandPresentation::expanded:
    case IslandPresentation::full: {
        const bool full = presentation_ == IslandPresentation::full;
        switch (event.kind) {
        case Kind::selectSection:
            if (!isListed(event.sectionID)) return IslandTransition::none;
            if (!full) {
                selectedSection_ = event.sectionID;
                presentation_ = IslandPresentation::full;
                return IslandTransition::reveal;
            }
            if (selectedSection_ == event.sectionID) return IslandTransition::none;
            selectedSection_ = event.sectionID;
            return IslandTransition::replace;
        case Kind::click:
            if (full) {
                isPinned_ = !isPinned_;
                return IslandTransition::none;
            }
            presentation_ = IslandPresentation::full;
            isPinned_ = true;
            return IslandTransition::reveal;
        case Kind::hoverCloseElapsed:
            if (isPinned_ || isBlocked()) return IslandTransition::none;
            return close(false);
        case Kind::clickOutside:
            if (isBlocked()) return IslandTransition::none;
            return close(true);
        case Kind::escape:
        case Kind::makeWay: return close(true);
        case Kind::comeBack: {
            // Pinned again since it made way: it stays as the user left it.
            if (isPinned_) return IslandTransition::none;
            isPinned_ = true;
            presentation_ = IslandPresentation::full;
            if (isListed(event.sectionID) && selectedSection_ != event.sectionID) {
                selectedSection_ = event.sectionID;
                return full ? IslandTransition::replace : IslandTransition::reveal;
            }
            return full ? IslandTransition::none : IslandTransition::reveal;
        }
        case Kind::pageNext: return page(1);
        case Kind::pagePrevious: return page(-1);
        default: return IslandTransition::none;
        }
    }
    }
    return IslandTransition::none;
}

IslandTransition IslandStateMachine::page(int64_t step) {
    if (sections_.empty()) return IslandTransition::none;
    if (!selectedSection_) {
        selectedSection_ = sections_.front();
        return IslandTransition::replace;
    }
    const auto found = std::find(sections_.begin(), sections_.end(), *selectedSection_);
    std::size_t target = 0;
    if (found != sections_.end()) {
        const auto index = static_cast<int64_t>(found - sections_.begin());
        const auto last = static_cast<int64_t>(sections_.size()) - 1;
        // Clamp without forming index + step, which could overflow for extreme steps.
        int64_t moved;
        if (step >= 0)
            moved = step >= last - index ? last : index + step;
        else
            moved = step <= -index ? 0 : index + step;
        target = static_cast<std::size_t>(moved);
    }
    if (sections_[target] == *selectedSection_) return IslandTransition::none;
    selectedSection_ = sections_[target];
    return IslandTransition::replace;
}
