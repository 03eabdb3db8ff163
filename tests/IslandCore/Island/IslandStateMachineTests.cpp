#include "IslandCore/Island/IslandStateMachine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using P = IslandPresentation;
using T = IslandTransition;
using E = IslandEvent;

const std::vector<std::string> kSections{"home", "music", "timer"};

// A machine over kSections with "music" selected, in the given presentation;
// a pinned full island is reached the way users reach it, by a click.
IslandStateMachine machineIn(P presentation, bool pinned) {
    IslandStateMachine m(kSections, pinned ? P::compact : presentation);
    if (pinned) m.handle(E::click());
    m.focus("music");
    return m;
}

std::vector<E> allEvents() {
    return {E::selectSection("timer"), E::hoverOpenElapsed(), E::hoverCloseElapsed(), E::click(),
            E::clickOutside(),         E::escape(),           E::swipeDown(),         E::pageNext(),
            E::pagePrevious(),         E::conceal(),          E::unconceal(),         E::makeWay(),
            E::comeBack("timer")};
}

struct Row {
    const char* name;
    P from;
    bool pinned;
    std::set<CloseBlocker> blockers;
    E event;
    P to;
    bool pinnedAfter;
    std::string selectedAfter;
    T result;
};

const Row kRows[] = {
    // hidden
    {"hidden unconceal", P::hidden, false, {}, E::unconceal(), P::compact, false, "music", T::reveal},
    {"hidden conceal", P::hidden, false, {}, E::conceal(), P::hidden, false, "music", T::none},
    {"hidden select", P::hidden, false, {}, E::selectSection("timer"), P::hidden, false, "music", T::none},
    {"hidden click", P::hidden, false, {}, E::click(), P::hidden, false, "music", T::none},
    // compact
    {"compact select", P::compact, false, {}, E::selectSection("timer"), P::full, false, "timer", T::reveal},
    {"compact select unlisted", P::compact, false, {}, E::selectSection("nope"), P::compact, false, "music", T::none},
    {"compact hover open", P::compact, false, {}, E::hoverOpenElapsed(), P::expanded, false, "music", T::reveal},
    {"compact swipe down", P::compact, false, {}, E::swipeDown(), P::expanded, false, "music", T::reveal},
    {"compact click", P::compact, false, {}, E::click(), P::full, true, "music", T::reveal},
    {"compact conceal", P::compact, false, {}, E::conceal(), P::hidden, false, "music", T::dismiss},
    {"compact hover close", P::compact, false, {}, E::hoverCloseElapsed(), P::compact, false, "music", T::none},
    {"compact click outside", P::compact, false, {}, E::clickOutside(), P::compact, false, "music", T::none},
    {"compact escape", P::compact, false, {}, E::escape(), P::compact, false, "music", T::none},
    {"compact page next", P::compact, false, {}, E::pageNext(), P::compact, false, "music", T::none},
    {"compact page previous", P::compact, false, {}, E::pagePrevious(), P::compact, false, "music", T::none},
    {"compact unconceal", P::compact, false, {}, E::unconceal(), P::compact, false, "music", T::none},
    {"compact make way", P::compact, false, {}, E::makeWay(), P::compact, false, "music", T::none},
    {"compact comes back", P::compact, false, {}, E::comeBack("timer"), P::full, true, "timer", T::reveal},
    {"compact comes back to a section gone",
     P::compact,
     false,
     {},
     E::comeBack("nope"),
     P::full,
     true,
     "music",
     T::reveal},
    // expanded
    {"expanded select other", P::expanded, false, {}, E::selectSection("timer"), P::full, false, "timer", T::reveal},
    {"expanded select same", P::expanded, false, {}, E::selectSection("music"), P::full, false, "music", T::reveal},
    {"expanded select unlisted",
     P::expanded,
     false,
     {},
     E::selectSection("Music"),
     P::expanded,
     false,
     "music",
     T::none},
    {"expanded click", P::expanded, false, {}, E::click(), P::full, true, "music", T::reveal},
    {"expanded hover close", P::expanded, false, {}, E::hoverCloseElapsed(), P::compact, false, "music", T::dismiss},
    {"expanded hover close blocked",
     P::expanded,
     false,
     {CloseBlocker::drag},
     E::hoverCloseElapsed(),
     P::expanded,
     false,
     "music",
     T::none},
    {"expanded click outside", P::expanded, false, {}, E::clickOutside(), P::compact, false, "music", T::dismiss},
    {"expanded click outside blocked",
     P::expanded,
     false,
     {CloseBlocker::popover},
     E::clickOutside(),
     P::expanded,
     false,
     "music",
     T::none},
    {"expanded escape with menu",
     P::expanded,
     false,
     {CloseBlocker::menu},
     E::escape(),
     P::compact,
     false,
     "music",
     T::dismiss},
    {"expanded page next", P::expanded, false, {}, E::pageNext(), P::expanded, false, "timer", T::replace},
    {"expanded page previous", P::expanded, false, {}, E::pagePrevious(), P::expanded, false, "home", T::replace},
    {"expanded conceal", P::expanded, false, {}, E::conceal(), P::hidden, false, "music", T::dismiss},
    {"expanded hover open", P::expanded, false, {}, E::hoverOpenElapsed(), P::expanded, false, "music", T::none},
    {"expanded swipe down", P::expanded, false, {}, E::swipeDown(), P::expanded, false, "music", T::none},
    {"expanded unconceal", P::expanded, false, {}, E::unconceal(), P::expanded, false, "music", T::none},
    {"expanded make way over a menu",
     P::expanded,
     false,
     {CloseBlocker::menu, CloseBlocker::popover},
     E::makeWay(),
     P::compact,
     false,
     "music",
     T::dismiss},
    {"expanded by hover comes back", P::expanded, false, {}, E::comeBack("timer"), P::full, true, "timer", T::reveal},
    // full, not pinned
    {"full select other", P::full, false, {}, E::selectSection("timer"), P::full, false, "timer", T::replace},
    {"full select same", P::full, false, {}, E::selectSection("music"), P::full, false, "music", T::none},
    {"full select unlisted", P::full, false, {}, E::selectSection("nope"), P::full, false, "music", T::none},
    {"full click pins", P::full, false, {}, E::click(), P::full, true, "music", T::none},
    {"full hover close", P::full, false, {}, E::hoverCloseElapsed(), P::compact, false, "music", T::dismiss},
    {"full hover close blocked",
     P::full,
     false,
     {CloseBlocker::textInput},
     E::hoverCloseElapsed(),
     P::full,
     false,
     "music",
     T::none},
    {"full click outside", P::full, false, {}, E::clickOutside(), P::compact, false, "music", T::dismiss},
    {"full click outside blocked",
     P::full,
     false,
     {CloseBlocker::menu},
     E::clickOutside(),
     P::full,
     false,
     "music",
     T::none},
    {"full escape", P::full, false, {}, E::escape(), P::compact, false, "music", T::dismiss},
    {"full page next", P::full, false, {}, E::pageNext(), P::full, false, "timer", T::replace},
    {"full page previous", P::full, false, {}, E::pagePrevious(), P::full, false, "home", T::replace},
    {"full conceal", P::full, false, {}, E::conceal(), P::hidden, false, "music", T::dismiss},
    {"full hover open", P::full, false, {}, E::hoverOpenElapsed(), P::full, false, "music", T::none},
    {"full swipe down", P::full, false, {}, E::swipeDown(), P::full, false, "music", T::none},
    {"full unconceal", P::full, false, {}, E::unconceal(), P::full, false, "music", T::none},
    // full, pinned
    {"pinned click unpins", P::full, true, {}, E::click(), P::full, false, "music", T::none},
    {"pinned ignores hover close", P::full, true, {}, E::hoverCloseElapsed(), P::full, true, "music", T::none},
    {"pinned click outside closes", P::full, true, {}, E::clickOutside(), P::compact, false, "music", T::dismiss},
    {"pinned click outside blocked",
     P::full,
     true,
     {CloseBlocker::drag},
     E::clickOutside(),
     P::full,
     true,
     "music",
     T::none},
    {"pinned escape with menu",
     P::full,
     true,
     {CloseBlocker::menu},
     E::escape(),
     P::compact,
     false,
     "music",
     T::dismiss},
    {"pinned select other", P::full, true, {}, E::selectSection("home"), P::full, true, "home", T::replace},
    {"pinned conceal", P::full, true, {}, E::conceal(), P::hidden, false, "music", T::dismiss},
    {"pinned make way while typing",
     P::full,
     true,
     {CloseBlocker::textInput},
     E::makeWay(),
     P::compact,
     false,
     "music",
     T::dismiss},
    {"pinned again meanwhile stays on its section",
     P::full,
     true,
     {},
     E::comeBack("timer"),
     P::full,
     true,
     "music",
     T::none},
    {"full unpinned comes back", P::full, false, {}, E::comeBack("timer"), P::full, true, "timer", T::replace},
    {"full unpinned comes back on its section",
     P::full,
     false,
     {},
     E::comeBack("music"),
     P::full,
     true,
     "music",
     T::none},
};

}  // namespace

TEST(IslandStateMachine, transitionTable) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        IslandStateMachine m = machineIn(row.from, row.pinned);
        ASSERT_EQ(m.presentation(), row.from);
        ASSERT_EQ(m.isPinned(), row.pinned);
        m.closeBlockers = row.blockers;

        EXPECT_EQ(m.handle(row.event), row.result);
        EXPECT_EQ(m.presentation(), row.to);
        EXPECT_EQ(m.isPinned(), row.pinnedAfter);
        EXPECT_EQ(m.selectedSection(), row.selectedAfter);
    }
}

TEST(IslandStateMachine, nothingButUnconcealLeavesHidden) {
    for (const E& event : allEvents()) {
        SCOPED_TRACE(event.toString());
        IslandStateMachine m = machineIn(P::hidden, false);
        const IslandStateMachine before = m;
        const T result = m.handle(event);
        if (event == E::unconceal()) {
            EXPECT_EQ(result, T::reveal);
            EXPECT_EQ(m.presentation(), P::compact);
        } else {
            EXPECT_EQ(result, T::none);
            EXPECT_EQ(m, before);
        }
    }
}

TEST(IslandStateMachine, clickPinsThenSecondClickOnlyUnpins) {
    IslandStateMachine m({"home"}, P::compact);
    EXPECT_EQ(m.handle(E::click()), T::reveal);
    EXPECT_EQ(m.presentation(), P::full);
    EXPECT_TRUE(m.isPinned());

    EXPECT_EQ(m.handle(E::click()), T::none);
    EXPECT_EQ(m.presentation(), P::full);
    EXPECT_FALSE(m.isPinned());

    // Unpinned now, so the hover close applies.
    EXPECT_EQ(m.handle(E::hoverCloseElapsed()), T::dismiss);
    EXPECT_EQ(m.presentation(), P::compact);
}

TEST(IslandStateMachine, openingBySelectionNeverPins) {
    IslandStateMachine m(kSections, P::compact);
    EXPECT_EQ(m.handle(E::selectSection("timer")), T::reveal);
    EXPECT_FALSE(m.isPinned());
    EXPECT_EQ(m.handle(E::hoverCloseElapsed()), T::dismiss);
}

TEST(IslandStateMachine, unconcealAfterOpenIslandLandsCompactUnpinned) {
    IslandStateMachine m = machineIn(P::full, true);
    EXPECT_EQ(m.handle(E::conceal()), T::dismiss);
    EXPECT_EQ(m.handle(E::unconceal()), T::reveal);
    EXPECT_EQ(m.presentation(), P::compact);
    EXPECT_FALSE(m.isPinned());
}

TEST(IslandStateMachine, pagingClampsAtTheEndsAndHandlesOddSelections) {
    IslandStateMachine m(kSections, P::full);
    EXPECT_EQ(m.handle(E::pagePrevious()), T::none);  // on the first
    EXPECT_EQ(m.page(2), T::replace);
    EXPECT_EQ(m.selectedSection(), "timer");
    EXPECT_EQ(m.handle(E::pageNext()), T::none);  // on the last
    EXPECT_EQ(m.page(-100), T::replace);  // clamps, no wrap
    EXPECT_EQ(m.selectedSection(), "home");
    EXPECT_EQ(m.page(INT64_MAX), T::replace);
    EXPECT_EQ(m.selectedSection(), "timer");
    EXPECT_EQ(m.page(INT64_MIN), T::replace);
    EXPECT_EQ(m.selectedSection(), "home");

    IslandStateMachine empty({}, P::full);
    EXPECT_EQ(empty.page(1), T::none);
    EXPECT_EQ(empty.selectedSection(), std::nullopt);
}

TEST(IslandStateMachine, setSectionsKeepsOrReplacesTheSelection) {
    IslandStateMachine m(kSections, P::expanded);
    m.focus("timer");

    m.setSections({"timer", "home"});
    EXPECT_EQ(m.selectedSection(), "timer");  // kept at its new position

    m.setSections({"calendar", "home"});
    EXPECT_EQ(m.selectedSection(), "calendar");

    m.setSections({});
    EXPECT_EQ(m.selectedSection(), std::nullopt);
    EXPECT_EQ(m.presentation(), P::expanded);

    m.setSections({"notes"});
    EXPECT_EQ(m.selectedSection(), "notes");
}

TEST(IslandStateMachine, focusSelectsWithoutOpening) {
    IslandStateMachine m(kSections, P::compact);
    EXPECT_FALSE(m.focus("home"));  // already selected
    EXPECT_FALSE(m.focus("nope"));
    EXPECT_TRUE(m.focus("music"));
    EXPECT_EQ(m.selectedSection(), "music");
    EXPECT_EQ(m.presentation(), P::compact);
    EXPECT_FALSE(m.isPinned());
}

TEST(IslandStateMachine, namesAndEventText) {
    EXPECT_EQ(toString(P::expanded), "expanded");
    EXPECT_EQ(islandPresentationFromString("full"), P::full);
    EXPECT_EQ(islandPresentationFromString("Full"), std::nullopt);
    EXPECT_EQ(toString(T::replace), "replace");
    EXPECT_EQ(toString(CloseBlocker::textInput), "textInput");
    EXPECT_TRUE(isOpen(P::expanded) && isOpen(P::full));
    EXPECT_FALSE(isOpen(P::hidden) || isOpen(P::compact));

    EXPECT_EQ(E::selectSection("music").toString(), "selectSection(\"music\")");
    EXPECT_EQ(E::hoverCloseElapsed().toString(), "hoverCloseElapsed");
    EXPECT_EQ(E::comeBack("notes").toString(), "comeBack(\"notes\")");
    EXPECT_EQ(E::selectSection("a"), E::selectSection("a"));
    EXPECT_NE(E::comeBack("a"), E::comeBack("b"));
    EXPECT_NE(E::selectSection("a"), E::selectSection("b"));
    EXPECT_NE(E::click(), E::escape());
}
