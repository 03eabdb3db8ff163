#pragma once

#include "countwell/tallyloom-core/pricing/ModelPrice.h"
#include "countwell/tallyloom-core/pricing/PricingError.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace tallyloom {

// The price table document as read, before validation.
struct PricingFile {
    uint32_t schema_version = 0;
    std::string updated_at;
    std::string currency = "USD";
    std::string unit = "per_million_tokens";
    std::unordered_map<std::string, std::string> sources;
    std::vector<std::string> notes;
    std::vector<ModelPrice> models;  // file order
    std::vector<std::pair<std::string, std::string>> user_aliases;  // name -> target, file order
};

// Reads the document: unknown keys are ignored, a duplicate key in one object,
// a missing required key or a value of the wrong type is a Parse error.
// No validation of the values (see validate_pricing).
std::variant<PricingFile, PricingError> load_pricing(std::string_view text);

}  // namespace tallyloom
