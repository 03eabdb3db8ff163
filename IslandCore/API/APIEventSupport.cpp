#include "IslandCore/API/APIEventSupport.h"

#include "IslandCore/API/APIJSON.h"

namespace APIEventSupport {

std::optional<std::string> event(std::string_view name, const nlohmann::json& payload) {
    const auto data = APIJSON::compactEscapingSlashes(payload);
    if (!data) return std::nullopt;
    std::string out = "event: ";
    out += name;
    out += "\ndata: ";
    out += *data;
    out += "\n\n";
    return out;
}

}  // namespace APIEventSupport
