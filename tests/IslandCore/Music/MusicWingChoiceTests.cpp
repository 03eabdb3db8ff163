// The two wing choices: exact raw values, their order, and what a stored
// string that is not one of them gives.

#include "IslandCore/Music/MusicLeftWing.h"
#include "IslandCore/Music/MusicRightWing.h"

#include <gtest/gtest.h>

namespace {

TEST(MusicWingChoiceTest, RawValuesAreExactAndOrdered) {
    EXPECT_EQ(musicLeftWingFromString("appIcon"), MusicLeftWing::appIcon);
    EXPECT_EQ(musicLeftWingFromString("appicon"), std::nullopt) << "letter case counts";
    EXPECT_EQ(musicLeftWingFromString(""), std::nullopt);
    EXPECT_EQ(toString(MusicRightWing::elapsed), "elapsed");
    EXPECT_EQ(musicLeftWingFromString("none"), MusicLeftWing::none);
    EXPECT_EQ(musicRightWingFromString("none"), MusicRightWing::none);
    EXPECT_EQ(
        kMusicRightWingNames.allCases(),
        (std::array<MusicRightWing, 3>{MusicRightWing::equalizer, MusicRightWing::elapsed, MusicRightWing::none}));
    EXPECT_EQ(kMusicLeftWingNames.allCases(),
              (std::array<MusicLeftWing, 3>{MusicLeftWing::artwork, MusicLeftWing::appIcon, MusicLeftWing::none}));
}

}  // namespace
