#pragma once

// One image step of a shelf recipe: resize to a longest side, convert to a
// format (with an optional quality from 0 to 1), or strip metadata.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

struct ShelfRecipeStep {
    struct Resize {
        std::int64_t maxDimension = 0;
        friend bool operator==(const Resize&, const Resize&) = default;
    };
    struct Convert {
        std::string format;  // "png", "jpeg", "heic", "tiff"
        std::optional<double> quality;
        friend bool operator==(const Convert&, const Convert&) = default;
    };
    struct StripMetadata {
        friend bool operator==(StripMetadata, StripMetadata) = default;
    };

    std::variant<Resize, Convert, StripMetadata> value;

    static ShelfRecipeStep resize(std::int64_t maxDimension) { return {Resize{maxDimension}}; }
    static ShelfRecipeStep convert(std::string format, std::optional<double> quality) {
        return {Convert{std::move(format), quality}};
    }
    static ShelfRecipeStep stripMetadata() { return {StripMetadata{}}; }

    // For display: "≤ 1600 px", "JPEG 80%" (quality rounded half away from
    // zero; no percentage without a quality), "no metadata".
    std::string summary() const;

    // One member naming the case: {"resize":{"maxDimension":1600}},
    // {"convert":{"format":"jpeg","quality":0.8}} ("quality" left out when absent),
    // {"stripMetadata":{}}.
    nlohmann::json toJson() const;
    // Exactly one case member, holding an object; other members are ignored.
    static std::optional<ShelfRecipeStep> fromJson(const nlohmann::json& json);

    friend bool operator==(const ShelfRecipeStep&, const ShelfRecipeStep&) = default;
};
