#pragma once

// One program the user allowed to use the local API, as api-clients.json
// keeps it. Only the SHA-256 of its token is kept.
//
// JSON: {"id", "name", "tokenHash", "scopes": [raw values], "created": seconds
// since 1970, and when present "lastUsed", "program", "approvedSchemes"}.
// Unknown keys are ignored; a list holding one malformed client (or an
// unknown scope) does not decode at all.

#include "IslandCore/API/APIScope.h"
#include "IslandCore/Foundation/Date.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

struct APIClient {
    std::string id;  // upper-case UUID, never changes
    std::string name;  // as the program named itself, trimmed
    std::string tokenHash;  // 64 lower-case hex digits
    std::vector<APIScope> scopes;
    Date created;
    std::optional<Date> lastUsed;
    std::optional<std::string> program;  // executable that asked
    std::optional<std::vector<std::string>> approvedSchemes;  // lower-case link schemes

    bool has(APIScope scope) const;
    // The raw values of `scopes`, in their stored order.
    std::vector<std::string> scopeNames() const;

    nlohmann::json toJson() const;
    static std::optional<APIClient> fromJson(const nlohmann::json& json);
    // The whole registry, or none when any entry is malformed.
    static std::optional<std::vector<APIClient>> listFromJson(const nlohmann::json& json);

    friend bool operator==(const APIClient&, const APIClient&) = default;
};
