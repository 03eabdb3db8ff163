#include "IslandCore/API/APIClient.h"

#include <algorithm>

bool APIClient::has(APIScope scope) const { return std::ranges::find(scopes, scope) != scopes.end(); }

std::vector<std::string> APIClient::scopeNames() const {
    std::vector<std::string> names;
    for (APIScope scope : scopes) names.emplace_back(kAPIScopeNames.toString(scope));
    return names;
}

nlohmann::json APIClient::toJson() const {
    nlohmann::json json{{"id", id},
                        {"name", name},
                        {"tokenHash", tokenHash},
                        {"scopes", scopeNames()},
                        {"created", created.secondsSince1970}};
    if (lastUsed) json["lastUsed"] = lastUsed->secondsSince1970;
    if (program) json["program"] = *program;
    if (approvedSchemes) json["approvedSchemes"] = *approvedSchemes;
    return json;
}

std::optional<APIClient> APIClient::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    APIClient client;
    const auto text = [&](const char* key, std::string& out) {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    };
    if (!text("id", client.id) || !text("name", client.name) || !text("tokenHash", client.tokenHash))
        return std::nullopt;
    const auto scopes = json.find("scopes");
    if (scopes == json.end() || !scopes->is_array()) return std::nullopt;
    for (const auto& raw : *scopes) {
        if (!raw.is_string()) return std::nullopt;
        const auto scope = kAPIScopeNames.fromString(raw.get_ref<const std::string&>());
        if (!scope) return std::nullopt;
        client.scopes.push_back(*scope);
    }
    const auto created = json.find("created");
    if (created == json.end() || !created->is_number()) return std::nullopt;
    client.created = Date::fromSecondsSince1970(created->get<double>());
    // Optional members: absent and null both mean not set; any other type is malformed.
    if (const auto it = json.find("lastUsed"); it != json.end() && !it->is_null()) {
        if (!it->is_number()) return std::nullopt;
        client.lastUsed = Date::fromSecondsSince1970(it->get<double>());
    }
    if (const auto it = json.find("program"); it != json.end() && !it->is_null()) {
        if (!it->is_string()) return std::nullopt;
        client.program = it->get<std::string>();
    }
    if (const auto it = json.find("approvedSchemes"); it != json.end() && !it->is_null()) {
        if (!it->is_array()) return std::nullopt;
        std::vector<std::string> schemes;
        for (const auto& scheme : *it) {
            if (!scheme.is_string()) return std::nullopt;
            schemes.push_back(scheme.get<std::string>());
        }
        client.approvedSchemes = std::move(schemes);
    }
    return client;
}

std::optional<std::vector<APIClient>> APIClient::listFromJson(const nlohmann::json& json) {
    if (!json.is_array()) return std::nullopt;
    std::vector<APIClient> clients;
    for (const auto& entry : json) {
        auto client = fromJson(entry);
        if (!client) return std::nullopt;
        clients.push_back(std::move(*client));
    }
    return clients;
}
