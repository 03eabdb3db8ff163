#include "IslandCore/Utilities/WeatherSupport.h"

#include "IslandCore/Foundation/URLSupport.h"
#include "IslandCore/Foundation/UnicodeText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <cmath>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

namespace WeatherSupport {

namespace {

using nlohmann::json;

std::string threeDecimals(double value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    return error == std::errc() ? std::string(buffer, end) : std::string("0.000");
}

using URLSupport::percentEncoded;

int64_t characterCount(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) return unicode.countChar32();
    it->setText(unicode);
    int64_t count = 0;
    for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next()) ++count;
    return count;
}

std::optional<double> firstNumber(const json& daily, const char* key) {
    if (!daily.is_object()) return std::nullopt;
    auto it = daily.find(key);
    if (it == daily.end() || !it->is_array() || it->empty() || !(*it)[0].is_number()) return std::nullopt;
    return (*it)[0].get<double>();
}

}  // namespace

std::string forecastURL(const WeatherLocation& location, bool fahrenheit, std::string_view base) {
    std::string url(base);
    url += "/v1/forecast?latitude=" + percentEncoded(threeDecimals(location.latitude)) +
           "&longitude=" + percentEncoded(threeDecimals(location.longitude)) +
           "&current=temperature_2m%2Cweather_code%2Cis_day&daily=temperature_2m_max%2Ctemperature_2m_min"
           "&forecast_days=1&timezone=auto";
    if (fahrenheit) url += "&temperature_unit=fahrenheit";
    return url;
}

std::optional<std::string> geocodingURL(std::string_view text, std::string_view base) {
    const auto trimmed = UnicodeText::trimmingWhitespaceAndNewlines(text);
    if (characterCount(trimmed) < 2) return std::nullopt;
    return std::string(base) + "/v1/search?name=" + percentEncoded(trimmed) + "&count=6&format=json";
}

std::optional<WeatherSnapshot> parseForecast(std::string_view body, Date now) {
    const json root = json::parse(body, nullptr, false);
    if (!root.is_object()) return std::nullopt;
    auto current = root.find("current");
    if (current == root.end() || !current->is_object()) return std::nullopt;
    auto temperature = current->find("temperature_2m");
    auto code = current->find("weather_code");
    if (temperature == current->end() || !temperature->is_number()) return std::nullopt;
    if (code == current->end() || !code->is_number_integer()) return std::nullopt;
    WeatherSnapshot snapshot;
    snapshot.temperature = temperature->get<double>();
    if (!std::isfinite(snapshot.temperature)) return std::nullopt;
    snapshot.code = code->get<int64_t>();
    if (auto day = current->find("is_day"); day != current->end()) {
        if (!day->is_number_integer()) return std::nullopt;
        snapshot.isDay = day->get<int64_t>() == 1;
    }
    if (auto daily = root.find("daily"); daily != root.end()) {
        if (!daily->is_object()) return std::nullopt;
        for (const char* key : {"temperature_2m_max", "temperature_2m_min"}) {
            auto values = daily->find(key);
            if (values == daily->end()) continue;
            if (!values->is_array()) return std::nullopt;
            for (const auto& v : *values)
                if (!v.is_null() && !v.is_number()) return std::nullopt;
        }
        snapshot.high = firstNumber(*daily, "temperature_2m_max");
        snapshot.low = firstNumber(*daily, "temperature_2m_min");
    }
    snapshot.fetchedAt = now;
    return snapshot;
}

std::vector<WeatherLocation> parseGeocoding(std::string_view body) {
    const json root = json::parse(body, nullptr, false);
    if (!root.is_object()) return {};
    auto results = root.find("results");
    if (results == root.end()) return {};
    if (!results->is_array()) return {};
    std::vector<WeatherLocation> out;
    for (const auto& result : *results) {
        if (!result.is_object()) return {};
        auto name = result.find("name");
        auto latitude = result.find("latitude");
        auto longitude = result.find("longitude");
        if (name == result.end() || !name->is_string() || latitude == result.end() || !latitude->is_number() ||
            longitude == result.end() || !longitude->is_number())
            return {};
        std::vector<std::string> parts;
        for (const char* key : {"name", "admin1", "country"}) {
            auto part = result.find(key);
            if (part == result.end()) continue;
            if (!part->is_string()) return {};
            const auto text = part->get<std::string>();
            if (text.empty() || std::find(parts.begin(), parts.end(), text) != parts.end()) continue;
            parts.push_back(text);
        }
        std::string label;
        for (const auto& part : parts) label += (label.empty() ? "" : ", ") + part;
        out.push_back({label, latitude->get<double>(), longitude->get<double>()});
    }
    return out;
}

Description describe(int64_t code, bool isDay) {
    switch (code) {
    case 0: return {isDay ? "sun.max.fill" : "moon.stars.fill", "Clear"};
    case 1: return {isDay ? "sun.max.fill" : "moon.fill", "Mostly clear"};
    case 2: return {isDay ? "cloud.sun.fill" : "cloud.moon.fill", "Partly cloudy"};
    case 3: return {"cloud.fill", "Overcast"};
    case 45:
    case 48: return {"cloud.fog.fill", "Fog"};
    case 51:
    case 53:
    case 55:
    case 56:
    case 57: return {"cloud.drizzle.fill", "Drizzle"};
    case 61:
    case 63:
    case 66: return {"cloud.rain.fill", "Rain"};
    case 65:
    case 67: return {"cloud.heavyrain.fill", "Heavy rain"};
    case 71:
    case 73:
    case 75:
    case 77: return {"cloud.snow.fill", "Snow"};
    case 80:
    case 81:
    case 82: return {"cloud.sun.rain.fill", "Showers"};
    case 85:
    case 86: return {"cloud.snow.fill", "Snow showers"};
    case 95: return {"cloud.bolt.fill", "Thunderstorm"};
    case 96:
    case 99: return {"cloud.bolt.rain.fill", "Thunderstorm, hail"};
    default: return {"cloud.fill", "\u2014"};
    }
}

std::string degrees(double temperature) {
    const double rounded = std::round(temperature);
    if (!std::isfinite(rounded) || std::fabs(rounded) > 1e15) return "\u2014";
    return std::to_string(static_cast<int64_t>(rounded)) + "\u00B0";
}

bool usesFahrenheit(std::string_view locale) {
    // "en_US", "en_US.UTF-8", "es_US@…".
    const auto territoryStart = locale.find('_');
    if (territoryStart == std::string_view::npos) return false;
    auto territory = locale.substr(territoryStart + 1);
    territory = territory.substr(0, territory.find_first_of(".@"));
    return territory == "US";
}

}  // namespace WeatherSupport
