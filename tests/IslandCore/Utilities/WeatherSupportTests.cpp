// Forecast and place-search requests, reading the answers, codes and temperatures.

#include "IslandCore/Utilities/WeatherSupport.h"

#include <gtest/gtest.h>

#include <clocale>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace WeatherSupportTests {

namespace {

using namespace WeatherSupport;

const Date kNow = Date::fromSecondsSince1970(1772532000.0);

TEST(WeatherSupportTest, ForecastQueryWithAndWithoutFahrenheit) {
    const WeatherLocation paris{"Paris", 48.8566, 2.35222};
    const std::string common =
        "https://api.open-meteo.com/v1/forecast?latitude=48.857&longitude=2.352"
        "&current=temperature_2m%2Cweather_code%2Cis_day&daily=temperature_2m_max%2Ctemperature_2m_min"
        "&forecast_days=1&timezone=auto";
    EXPECT_EQ(forecastURL(paris, false), common);
    EXPECT_EQ(forecastURL(paris, true), common + "&temperature_unit=fahrenheit");
    EXPECT_EQ(forecastURL({"x", -33.8688, -151.2093}, false, "http://127.0.0.1:9").substr(0, 64),
              "http://127.0.0.1:9/v1/forecast?latitude=-33.869&longitude=-151.2");

    // Numbers keep the point under a locale that writes a comma.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        EXPECT_EQ(forecastURL(paris, false), common);
        std::setlocale(LC_NUMERIC, "C");
    }
}

TEST(WeatherSupportTest, GeocodingQuery) {
    EXPECT_EQ(geocodingURL(" a "), std::nullopt);
    EXPECT_EQ(geocodingURL("\u00E9"), std::nullopt);
    EXPECT_EQ(geocodingURL("e\u0301"), std::nullopt) << "one character of two code points";
    EXPECT_EQ(geocodingURL("Be"), "https://geocoding-api.open-meteo.com/v1/search?name=Be&count=6&format=json");
    EXPECT_EQ(geocodingURL("  New York\n", "http://h"), "http://h/v1/search?name=New%20York&count=6&format=json");
    EXPECT_EQ(geocodingURL("K\u00F6ln&x=1", "http://h"),
              "http://h/v1/search?name=K%C3%B6ln%26x%3D1&count=6&format=json");
}

TEST(WeatherSupportTest, ForecastBodies) {
    const struct {
        const char* name;
        const char* body;
        std::optional<WeatherSnapshot> expected;
    } cases[] = {
        {"full",
         R"({"current":{"temperature_2m":12.4,"weather_code":3,"is_day":1},
             "daily":{"temperature_2m_max":[15.1,9],"temperature_2m_min":[4.2]}})",
         WeatherSnapshot{12.4, 3, true, 15.1, 4.2, kNow}},
        {"only the required", R"({"current":{"temperature_2m":-2,"weather_code":71}})",
         WeatherSnapshot{-2, 71, true, {}, {}, kNow}},
        {"is_day 0", R"({"current":{"temperature_2m":1,"weather_code":0,"is_day":0}})",
         WeatherSnapshot{1, 0, false, {}, {}, kNow}},
        {"is_day 2", R"({"current":{"temperature_2m":1,"weather_code":0,"is_day":2}})",
         WeatherSnapshot{1, 0, false, {}, {}, kNow}},
        {"empty and null highs",
         R"({"current":{"temperature_2m":1,"weather_code":0},"daily":{"temperature_2m_max":[],"temperature_2m_min":[null,3]}})",
         WeatherSnapshot{1, 0, true, {}, {}, kNow}},
        {"no current", R"({"daily":{}})", std::nullopt},
        {"no code", R"({"current":{"temperature_2m":1}})", std::nullopt},
        {"code as text", R"({"current":{"temperature_2m":1,"weather_code":"3"}})", std::nullopt},
        {"not JSON", "<html>", std::nullopt},
        {"an error body", R"({"error":true,"reason":"Latitude must be in range"})", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseForecast(c.body, kNow), c.expected) << c.name;
}

TEST(WeatherSupportTest, GeocodingBodiesAndLabels) {
    const auto places = parseGeocoding(R"({"results":[
        {"name":"Paris","admin1":"\u00CEle-de-France","country":"France","latitude":48.85,"longitude":2.35},
        {"name":"Berlin","admin1":"Berlin","country":"Germany","latitude":52.52,"longitude":13.41},
        {"name":"Monaco","country":"Monaco","latitude":43.73,"longitude":7.42},
        {"name":"Springfield","admin1":"","country":"United States","latitude":39.8,"longitude":-89.6}]})");
    ASSERT_EQ(places.size(), 4u);
    EXPECT_EQ(places[0], (WeatherLocation{"Paris, \u00CEle-de-France, France", 48.85, 2.35}));
    EXPECT_EQ(places[1].name, "Berlin, Germany");
    EXPECT_EQ(places[2].name, "Monaco");
    EXPECT_EQ(places[3].name, "Springfield, United States");

    EXPECT_TRUE(parseGeocoding("{}").empty());
    EXPECT_TRUE(
        parseGeocoding(R"({"results":[{"name":"A","latitude":1,"longitude":2},{"name":"B","longitude":2}]})").empty());
    EXPECT_TRUE(parseGeocoding("[]").empty());
}

TEST(WeatherSupportTest, CodesTemperaturesAndUnits) {
    EXPECT_EQ(describe(0, false), (Description{"moon.stars.fill", "Clear"}));
    EXPECT_EQ(describe(2, true), (Description{"cloud.sun.fill", "Partly cloudy"}));
    EXPECT_EQ(describe(66, true).text, "Rain");
    EXPECT_EQ(describe(67, false), (Description{"cloud.heavyrain.fill", "Heavy rain"}));
    EXPECT_EQ(describe(77, true).text, "Snow");
    EXPECT_EQ(describe(99, true), (Description{"cloud.bolt.rain.fill", "Thunderstorm, hail"}));
    for (int64_t code : {-1, 4, 100, 1000}) EXPECT_EQ(describe(code, true), (Description{"cloud.fill", "\u2014"}));

    EXPECT_EQ(degrees(21.5), "22\u00B0");
    EXPECT_EQ(degrees(-2.5), "-3\u00B0");
    EXPECT_EQ(degrees(-0.4), "0\u00B0");

    for (const char* locale : {"en_US.UTF-8", "en_US", "es_US@euro"}) EXPECT_TRUE(usesFahrenheit(locale)) << locale;
    for (const char* locale : {"C", "POSIX", "en_GB.UTF-8", "de_DE", ""})
        EXPECT_FALSE(usesFahrenheit(locale)) << locale;
}

}  // namespace

}  // namespace WeatherSupportTests
