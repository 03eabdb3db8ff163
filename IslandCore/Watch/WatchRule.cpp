#include "IslandCore/Watch/WatchRule.h"

#include <nlohmann/json.hpp>

#include <array>

namespace WatchComparisonNames {

std::string toString(WatchComparison comparison) {
    switch (comparison) {
    case WatchComparison::atLeast: return "atLeast";
    case WatchComparison::atMost: return "atMost";
    case WatchComparison::equal: break;
    }
    return "equal";
}

std::optional<WatchComparison> fromString(std::string_view text) {
    for (WatchComparison c : allCases())
        if (toString(c) == text) return c;
    return std::nullopt;
}

std::vector<WatchComparison> allCases() {
    return {WatchComparison::atLeast, WatchComparison::atMost, WatchComparison::equal};
}

}  // namespace WatchComparisonNames

namespace {

constexpr std::array<const char*, 8> kKindNames{"textAppears",  "textMatches",   "textChanges", "number",
                                                "pixelsChange", "stopsChanging", "progressBar", "countdownEnds"};

const nlohmann::json& payloadMember(const nlohmann::json& payload, const char* key, const std::string& kind) {
    auto it = payload.find(key);
    if (it == payload.end()) throw WatchDecodeError("Missing \"" + std::string(key) + "\" in rule " + kind);
    return *it;
}

std::string stringMember(const nlohmann::json& payload, const char* key, const std::string& kind) {
    const auto& value = payloadMember(payload, key, kind);
    if (!value.is_string()) throw WatchDecodeError("Rule " + kind + " expects a text");
    return value.get<std::string>();
}

double numberMember(const nlohmann::json& payload, const char* key, const std::string& kind) {
    const auto& value = payloadMember(payload, key, kind);
    if (!value.is_number()) throw WatchDecodeError("Rule " + kind + " expects a number");
    return value.get<double>();
}

}  // namespace

bool WatchRule::needsOCR() const {
    return std::holds_alternative<TextAppears>(kind) || std::holds_alternative<TextMatches>(kind) ||
           std::holds_alternative<Number>(kind) || std::holds_alternative<TextChanges>(kind) ||
           std::holds_alternative<CountdownEnds>(kind);
}

bool WatchRule::needsSignature() const {
    return std::holds_alternative<PixelsChange>(kind) || std::holds_alternative<StopsChanging>(kind);
}

bool WatchRule::needsProgressBar() const { return std::holds_alternative<ProgressBar>(kind); }

std::string WatchRule::kindName() const { return kKindNames[kind.index()]; }

nlohmann::json WatchRule::toJson() const {
    nlohmann::json payload = nlohmann::json::object();
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, TextAppears>) payload["_0"] = k.text;
            if constexpr (std::is_same_v<K, TextMatches>) payload["_0"] = k.pattern;
            if constexpr (std::is_same_v<K, Number>) {
                payload["_0"] = WatchComparisonNames::toString(k.comparison);
                payload["_1"] = k.target;
            }
            if constexpr (std::is_same_v<K, PixelsChange> || std::is_same_v<K, ProgressBar>)
                payload["_0"] = k.threshold;
            if constexpr (std::is_same_v<K, StopsChanging>) payload["_0"] = k.seconds;
        },
        kind);
    return nlohmann::json{{kindName(), payload}};
}

WatchRule WatchRule::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) throw WatchDecodeError("A rule is an object");
    const char* found = nullptr;
    int count = 0;
    for (const char* name : kKindNames)
        if (json.contains(name)) found = name, ++count;
    if (count != 1) throw WatchDecodeError(kWatchKeyCountError);
    const std::string kind = found;
    const nlohmann::json& payload = json.at(kind);
    if (!payload.is_object()) throw WatchDecodeError("Rule " + kind + " expects an object");

    if (kind == "textAppears") return textAppears(stringMember(payload, "_0", kind));
    if (kind == "textMatches") return textMatches(stringMember(payload, "_0", kind));
    if (kind == "textChanges") return textChanges();
    if (kind == "number") {
        const auto comparison = WatchComparisonNames::fromString(stringMember(payload, "_0", kind));
        if (!comparison) throw WatchDecodeError("Unknown comparison in rule number");
        return number(*comparison, numberMember(payload, "_1", kind));
    }
    if (kind == "pixelsChange") return pixelsChange(numberMember(payload, "_0", kind));
    if (kind == "stopsChanging") return stopsChanging(numberMember(payload, "_0", kind));
    if (kind == "progressBar") return progressBar(numberMember(payload, "_0", kind));
    return countdownEnds();
}
