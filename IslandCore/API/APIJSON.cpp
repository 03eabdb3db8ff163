#include "IslandCore/API/APIJSON.h"

namespace APIJSON {

std::optional<std::string> compact(const nlohmann::json& value) {
    try {
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> compactEscapingSlashes(const nlohmann::json& value) {
    auto text = compact(value);
    if (!text) return std::nullopt;
    // In compact JSON a "/" can only stand inside a string.
    std::string out;
    out.reserve(text->size() + 8);
    for (char c : *text) {
        if (c == '/') out += '\\';
        out += c;
    }
    return out;
}

std::string body(const nlohmann::json& value) { return compact(value).value_or("{}"); }

}  // namespace APIJSON
