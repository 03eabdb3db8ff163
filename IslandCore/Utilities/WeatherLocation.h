#pragma once

// A place chosen for the weather: its display name and coordinates in degrees.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

struct WeatherLocation {
    std::string name;
    double latitude = 0;
    double longitude = 0;

    // {"name":..,"latitude":..,"longitude":..}
    nlohmann::json toJson() const;
    // All three members are required; other members are ignored.
    static std::optional<WeatherLocation> fromJson(const nlohmann::json& json);

    friend bool operator==(const WeatherLocation&, const WeatherLocation&) = default;
};
