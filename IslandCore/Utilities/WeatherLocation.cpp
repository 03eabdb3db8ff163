#include "IslandCore/Utilities/WeatherLocation.h"

#include "IslandCore/Foundation/JsonReadSupport.h"

#include <nlohmann/json.hpp>

nlohmann::json WeatherLocation::toJson() const {
    return nlohmann::json{{"name", name}, {"latitude", latitude}, {"longitude", longitude}};
}

std::optional<WeatherLocation> WeatherLocation::fromJson(const nlohmann::json& json) {
    using namespace JsonReadSupport;
    const auto* n = member(json, "name");
    const auto* lat = member(json, "latitude");
    const auto* lon = member(json, "longitude");
    if (!n || !lat || !lon) return std::nullopt;
    auto name = string(*n);
    auto latitude = real(*lat);
    auto longitude = real(*lon);
    if (!name || !latitude || !longitude) return std::nullopt;
    return WeatherLocation{std::move(*name), *latitude, *longitude};
}
