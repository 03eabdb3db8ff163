#include "IslandCore/Island/WindowPlacement.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Island = WindowPlacement::Island;

// The settings window's frame (780 × 500 points and openbox's decoration) at
// 100 % and at 150 %, where the decoration's pixels are fewer points.
constexpr Size kSettings{782, 521};
constexpr Size kSettingsAt150{781, 514};

// A 1920 × 1080 screen, and the same at 150 % (1280 × 720 points) and at 200 % (960 × 540).
const Rect kScreen(0, 0, 1920, 1080);
const Rect kScreenAt150(0, 0, 1280, 720);
const Rect kScreenAt200(0, 0, 960, 540);

// The island hanging from the top centre of a screen `width` wide: closed,
// and open on a regular section (480 × 192 and its row of section buttons
// under it) or on a large one (600 × 270 and the row).
Rect closedIsland(double width) { return Rect(width / 2 - 100, 0, 200, 32); }
Rect homeIsland(double width) { return Rect(width / 2 - 240, 0, 480, 226); }
Rect notesIsland(double width) { return Rect(width / 2 - 300, 0, 600, 307); }

}  // namespace

TEST(WindowPlacement, TheWindowGoesBelowTheIslandOrTheIslandMakesWayForIt) {
    struct Case {
        const char* name;
        Size frame;
        WindowPlacement::Clearance clearance;
        WindowPlacement expected;
    };
    const Case cases[] = {
        {"below the open island, centred in the rest of the screen",
         kSettings,
         {kScreen, homeIsland(1920), closedIsland(1920)},
         {{569, 234 + (846 - 521) / 2.0}, Island::stays}},
        {"below a large section's island",
         kSettings,
         {kScreen, notesIsland(1920), closedIsland(1920)},
         {{569, 315 + (765 - 521) / 2.0}, Island::stays}},
        {"below the closed island while it is not open",
         kSettings,
         {kScreen, Rect::null(), closedIsland(1920)},
         {{569, 40 + (1040 - 521) / 2.0}, Island::stays}},
        {"no room below the open island at 150 %: it closes",
         kSettingsAt150,
         {kScreenAt150, homeIsland(1280), closedIsland(1280)},
         {{249.5, 40 + (680 - 514) / 2.0}, Island::closes}},
        {"nor below a large section's",
         kSettingsAt150,
         {kScreenAt150, notesIsland(1280), closedIsland(1280)},
         {{249.5, 40 + (680 - 514) / 2.0}, Island::closes}},
        {"exactly the room below the open island",
         {600, 1080 - 234},
         {kScreen, homeIsland(1920), closedIsland(1920)},
         {{660, 234}, Island::stays}},
        {"a point more than the room: it closes",
         {600, 1080 - 233},
         {kScreen, homeIsland(1920), closedIsland(1920)},
         {{660, 40 + (1040 - 847) / 2.0}, Island::closes}},
        {"no room even below the closed island at 200 %: it hides, the window centred",
         kSettingsAt150,
         {kScreenAt200, homeIsland(960), closedIsland(960)},
         {{89.5, 13}, Island::hides}},
        {"the same while the island is closed",
         kSettingsAt150,
         {kScreenAt200, Rect::null(), closedIsland(960)},
         {{89.5, 13}, Island::hides}},
        {"a window larger than the work area keeps its top left on it",
         {1000, 600},
         {kScreenAt200, Rect::null(), closedIsland(960)},
         {{0, 0}, Island::hides}},
        {"no island (hidden for a fullscreen window): centred in the work area",
         kSettings,
         {kScreen, Rect::null(), Rect::null()},
         {{569, 279.5}, Island::stays}},
        {"a panel at the top of a second screen: below the island and the panel",
         {400, 300},
         {Rect(1920, 40, 1280, 984), Rect(2320, 0, 480, 226), Rect(2460, 0, 200, 32)},
         {{2360, 234 + (1024 - 234 - 300) / 2.0}, Island::stays}},
        {"a panel lower than the closed island: below the panel",
         {400, 300},
         {Rect(0, 60, 1920, 1020), Rect::null(), closedIsland(1920)},
         {{760, 60 + (1020 - 300) / 2.0}, Island::stays}},
        {"wider than the screen beside the open island: it hides",
         {2000, 300},
         {kScreen, homeIsland(1920), closedIsland(1920)},
         {{0, 390}, Island::hides}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowPlacement placed = WindowPlacement::place(c.frame, c.clearance);
        EXPECT_EQ(placed.origin, c.expected.origin);
        EXPECT_EQ(toString(placed.island), toString(c.expected.island));
    }
}

TEST(WindowPlacement, AWindowShownAgainStaysWhereTheUserLeftItWhileThatIsOnAScreenAndClearOfTheIsland) {
    const WindowPlacement::Clearance open{kScreen, homeIsland(1920), closedIsland(1920)};
    const WindowPlacement::Clearance closed{kScreen, Rect::null(), closedIsland(1920)};
    const WindowPlacement::Clearance small{kScreenAt150, homeIsland(1280), closedIsland(1280)};
    // The island's screen and a second one to its right; the island's alone
    // (the second unplugged); the island's at 150 % (its resolution lowered).
    const std::vector<Rect> two{kScreen, Rect(1920, 0, 1920, 1080)};
    const std::vector<Rect> one{kScreen};
    const std::vector<Rect> smaller{kScreenAt150};
    // Where a 782 × 521 or a 400 × 300 frame is placed anew beside the open island.
    const Point settingsBelowOpen{569, 234 + (846 - 521) / 2.0};
    const Point smallBelowOpen{760, 234 + (846 - 300) / 2.0};
    struct Case {
        const char* name;
        Rect frame;
        WindowPlacement::Clearance clearance;
        std::vector<Rect> screens;
        WindowPlacement expected;
    };
    const Case cases[] = {
        {"clear of the open island", Rect(40, 600, 782, 400), open, two, {{40, 600}, Island::stays}},
        {"beside it, its top on the screen's", Rect(0, 0, 400, 300), open, two, {{0, 0}, Island::stays}},
        {"touching its lower edge", Rect(760, 226, 400, 300), open, two, {{760, 226}, Island::stays}},
        {"in the screen's lower right corner, edges touching",
         Rect(1520, 780, 400, 300),
         open,
         two,
         {{1520, 780}, Island::stays}},
        {"on another screen", Rect(2000, 100, 782, 521), open, two, {{2000, 100}, Island::stays}},
        {"under the open island: placed anew", Rect(569, 200, 782, 521), open, two, {settingsBelowOpen, Island::stays}},
        {"under the closed island",
         Rect(900, 10, 400, 300),
         closed,
         two,
         {{760, 40 + (1040 - 300) / 2.0}, Island::stays}},
        {"clear of the closed island but under the open one once it comes back",
         Rect(249, 100, 781, 514),
         small,
         smaller,
         {{249.5, 40 + (680 - 514) / 2.0}, Island::closes}},
        {"on a screen since unplugged: placed anew on the island's",
         Rect(2000, 100, 782, 521),
         open,
         one,
         {settingsBelowOpen, Island::stays}},
        {"partly off the screen since its resolution was lowered",
         Rect(900, 400, 782, 400),
         small,
         smaller,
         {{249, 234 + (486 - 400) / 2.0}, Island::stays}},
        {"its top above the screen's", Rect(40, -20, 400, 300), open, two, {smallBelowOpen, Island::stays}},
        {"across the two screens", Rect(1700, 300, 400, 300), open, two, {smallBelowOpen, Island::stays}},
        {"no screen known", Rect(40, 600, 400, 300), open, {}, {smallBelowOpen, Island::stays}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowPlacement placed = WindowPlacement::placeAgain(c.frame, c.clearance, c.screens);
        EXPECT_EQ(placed.origin, c.expected.origin);
        EXPECT_EQ(toString(placed.island), toString(c.expected.island));
    }
}
