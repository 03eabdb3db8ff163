#include "IslandCore/API/APIError.h"

#include "IslandCore/API/APIJSON.h"

std::string APIError::json() const {
    const nlohmann::json body{{"error", {{"code", code}, {"message", message}}}};
    return APIJSON::compactEscapingSlashes(body).value_or(std::string());
}
