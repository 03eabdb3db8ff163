#include "IslandCore/Shelf/ShelfRecipeStep.h"

#include "IslandCore/Foundation/JsonReadSupport.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 3> kCaseNames{"resize", "convert", "stripMetadata"};

}  // namespace

std::string ShelfRecipeStep::summary() const {
    if (const auto* resize = std::get_if<Resize>(&value))
        return "\u2264 " + std::to_string(resize->maxDimension) + " px";
    if (const auto* convert = std::get_if<Convert>(&value)) {
        std::string text = convert->format;
        for (auto& c : text)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (convert->quality && std::isfinite(*convert->quality) && std::fabs(*convert->quality) < 1e15)
            text += " " + std::to_string(std::llround(*convert->quality * 100)) + "%";
        return text;
    }
    return "no metadata";
}

nlohmann::json ShelfRecipeStep::toJson() const {
    using json = nlohmann::json;
    json payload = json::object();
    if (const auto* resize = std::get_if<Resize>(&value)) payload["maxDimension"] = resize->maxDimension;
    if (const auto* convert = std::get_if<Convert>(&value)) {
        payload["format"] = convert->format;
        if (convert->quality) payload["quality"] = *convert->quality;
    }
    return json{{std::string(kCaseNames[value.index()]), std::move(payload)}};
}

std::optional<ShelfRecipeStep> ShelfRecipeStep::fromJson(const nlohmann::json& json) {
    using namespace JsonReadSupport;
    if (!json.is_object()) return std::nullopt;
    std::size_t found = kCaseNames.size();
    for (std::size_t i = 0; i < kCaseNames.size(); ++i) {
        if (!json.contains(kCaseNames[i])) continue;
        if (found != kCaseNames.size()) return std::nullopt;
        found = i;
    }
    if (found == kCaseNames.size()) return std::nullopt;
    const auto& payload = json.at(std::string(kCaseNames[found]));
    if (!payload.is_object()) return std::nullopt;
    switch (found) {
    case 0: {
        const auto* raw = member(payload, "maxDimension");
        auto maxDimension = raw ? integer(*raw) : std::nullopt;
        if (!maxDimension) return std::nullopt;
        return resize(*maxDimension);
    }
    case 1: {
        const auto* rawFormat = member(payload, "format");
        auto format = rawFormat ? string(*rawFormat) : std::nullopt;
        if (!format) return std::nullopt;
        std::optional<double> quality;
        if (const auto* rawQuality = member(payload, "quality"); rawQuality && !rawQuality->is_null()) {
            quality = real(*rawQuality);
            if (!quality) return std::nullopt;
        }
        return convert(std::move(*format), quality);
    }
    default: return stripMetadata();
    }
}
