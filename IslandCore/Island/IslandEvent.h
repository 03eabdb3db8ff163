#pragma once

#include <string>
#include <utility>

// One observation the island controller feeds to the state machine.
struct IslandEvent {
    enum class Kind {
        selectSection,
        hoverOpenElapsed,
        hoverCloseElapsed,
        click,
        clickOutside,
        escape,
        swipeDown,
        pageNext,
        pagePrevious,
        conceal,
        unconceal,
        // A window of ours has no room beside the open island: it closes
        // (unpinned), whatever holds it open.
        makeWay,
        // The windows it made way for have gone: the closed island opens
        // again full and pinned on the section (sectionID).
        comeBack,
    };

    Kind kind = Kind::click;
    // The section to show; used by selectSection and comeBack only.
    std::string sectionID;

    static IslandEvent selectSection(std::string id) { return {Kind::selectSection, std::move(id)}; }
    static IslandEvent hoverOpenElapsed() { return {Kind::hoverOpenElapsed, {}}; }
    static IslandEvent hoverCloseElapsed() { return {Kind::hoverCloseElapsed, {}}; }
    static IslandEvent click() { return {Kind::click, {}}; }
    static IslandEvent clickOutside() { return {Kind::clickOutside, {}}; }
    static IslandEvent escape() { return {Kind::escape, {}}; }
    static IslandEvent swipeDown() { return {Kind::swipeDown, {}}; }
    static IslandEvent pageNext() { return {Kind::pageNext, {}}; }
    static IslandEvent pagePrevious() { return {Kind::pagePrevious, {}}; }
    static IslandEvent conceal() { return {Kind::conceal, {}}; }
    static IslandEvent unconceal() { return {Kind::unconceal, {}}; }
    static IslandEvent makeWay() { return {Kind::makeWay, {}}; }
    static IslandEvent comeBack(std::string id) { return {Kind::comeBack, std::move(id)}; }

    // Text form for logs and diagnostics: the case name, and for a section
    // selection the identifier in double quotes inside parentheses,
    // e.g. selectSection("music"), comeBack("notes").
    std::string toString() const;

    // Kinds must match; section identifiers only matter for selectSection and comeBack.
    friend bool operator==(const IslandEvent& a, const IslandEvent& b) {
        const bool named = a.kind == Kind::selectSection || a.kind == Kind::comeBack;
        return a.kind == b.kind && (!named || a.sectionID == b.sectionID);
    }
};
