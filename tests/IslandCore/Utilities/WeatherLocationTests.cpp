// The weather location as stored in the settings: its JSON form both ways.

#include "IslandCore/Utilities/WeatherLocation.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace WeatherLocationTests {

namespace {

using nlohmann::json;

TEST(WeatherLocationTest, RoundTripAndRequiredMembers) {
    const WeatherLocation berlin{"Berlin, Germany", 52.52, 13.405};
    EXPECT_EQ(WeatherLocation::fromJson(berlin.toJson()), berlin);
    EXPECT_FALSE(WeatherLocation::fromJson(json::parse(R"({"name":"X","latitude":1})")));
    EXPECT_FALSE(WeatherLocation::fromJson(json::parse(R"({"name":"X","latitude":1,"longitude":"2"})")));
    EXPECT_FALSE(WeatherLocation::fromJson(json(nullptr)));
}

}  // namespace

}  // namespace WeatherLocationTests
