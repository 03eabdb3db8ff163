#pragma once

// The weather's pure rules: the forecast and place-search requests of the
// Open-Meteo services, reading their answers, the symbol and text of a WMO
// weather code, and how a temperature is shown.

#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Utilities/WeatherLocation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct WeatherSnapshot {
    double temperature = 0;  // always finite
    int64_t code = 0;  // WMO code, as reported
    bool isDay = true;
    std::optional<double> high;
    std::optional<double> low;
    Date fetchedAt;

    friend bool operator==(const WeatherSnapshot&, const WeatherSnapshot&) = default;
};

namespace WeatherSupport {

inline constexpr std::string_view kForecastBase = "https://api.open-meteo.com";
inline constexpr std::string_view kGeocodingBase = "https://geocoding-api.open-meteo.com";

// <base>/v1/forecast?latitude=48.857&longitude=2.352&current=…&daily=…&forecast_days=1&timezone=auto
// [&temperature_unit=fahrenheit]; coordinates with three decimals whatever the locale.
std::string forecastURL(const WeatherLocation& location, bool fahrenheit, std::string_view base = kForecastBase);

// <base>/v1/search?name=<trimmed text>&count=6&format=json; none below two characters.
std::optional<std::string> geocodingURL(std::string_view text, std::string_view base = kGeocodingBase);

std::optional<WeatherSnapshot> parseForecast(std::string_view body, Date now);
// All results in the service's order; empty when any result is unusable.
std::vector<WeatherLocation> parseGeocoding(std::string_view body);

struct Description {
    std::string symbol;
    std::string text;
    friend bool operator==(const Description&, const Description&) = default;
};
Description describe(int64_t code, bool isDay);

// "21°", "-3°": rounded half away from zero.
std::string degrees(double temperature);

// Whether a measurement locale ("en_US.UTF-8", "C") is the United States'
// (the one place that measures temperature in Fahrenheit).
bool usesFahrenheit(std::string_view measurementLocale);

}  // namespace WeatherSupport
