#include "IslandCore/Watch/WatchOutcome.h"

#include <nlohmann/json.hpp>

#include <array>

namespace {

constexpr std::array<const char*, 4> kCaseNames{"none", "openFile", "runShortcut", "startTimer"};

const nlohmann::json& payloadMember(const nlohmann::json& payload, const char* key) {
    auto it = payload.is_object() ? payload.find(key) : payload.end();
    if (it == payload.end()) throw WatchDecodeError("Missing \"" + std::string(key) + "\" in follow-up");
    return *it;
}

std::string stringMember(const nlohmann::json& payload, const char* key) {
    const auto& value = payloadMember(payload, key);
    if (!value.is_string()) throw WatchDecodeError("Follow-up expects a text");
    return value.get<std::string>();
}

}  // namespace

nlohmann::json WatchFollowUp::toJson() const {
    nlohmann::json payload = nlohmann::json::object();
    std::visit(
        [&](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, OpenFile>) payload["path"] = a.path;
            if constexpr (std::is_same_v<A, RunShortcut>) payload["name"] = a.name;
            if constexpr (std::is_same_v<A, StartTimer>) payload["seconds"] = a.seconds;
        },
        action);
    return nlohmann::json{{kCaseNames[action.index()], payload}};
}

WatchFollowUp WatchFollowUp::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) throw WatchDecodeError("A follow-up is an object");
    const char* found = nullptr;
    int count = 0;
    for (const char* name : kCaseNames)
        if (json.contains(name)) found = name, ++count;
    if (count != 1) throw WatchDecodeError(kWatchKeyCountError);
    const std::string name = found;
    const nlohmann::json& payload = json.at(name);
    if (!payload.is_object()) throw WatchDecodeError("Follow-up " + name + " expects an object");
    if (name == "openFile") return openFile(stringMember(payload, "path"));
    if (name == "runShortcut") return runShortcut(stringMember(payload, "name"));
    if (name == "startTimer") {
        const auto& seconds = payloadMember(payload, "seconds");
        if (!seconds.is_number()) throw WatchDecodeError("Follow-up startTimer expects a number");
        return startTimer(seconds.get<double>());
    }
    return none();
}

nlohmann::json WatchOutcome::toJson() const {
    return nlohmann::json{{"sound", sound}, {"alert", alert}, {"followUp", followUp.toJson()}};
}

WatchOutcome WatchOutcome::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) throw WatchDecodeError("An outcome is an object");
    WatchOutcome outcome;
    const auto flag = [&](const char* key, bool& into) {
        auto it = json.find(key);
        if (it == json.end() || it->is_null()) return;
        if (!it->is_boolean()) throw WatchDecodeError("Outcome \"" + std::string(key) + "\" is not a boolean");
        into = it->get<bool>();
    };
    flag("sound", outcome.sound);
    flag("alert", outcome.alert);
    if (auto it = json.find("followUp"); it != json.end()) {
        try {
            outcome.followUp = WatchFollowUp::fromJson(*it);
        } catch (const WatchDecodeError&) {
            outcome.followUp = WatchFollowUp::none();
        }
    }
    return outcome;
}
