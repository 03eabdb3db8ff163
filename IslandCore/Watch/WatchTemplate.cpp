#include "IslandCore/Watch/WatchTemplate.h"

#include "IslandCore/Foundation/UnicodeText.h"
#include "IslandCore/Watch/WatchTextSupport.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

constexpr double kBarAspectRatio = 5;
constexpr double kFinishedBar = 0.99;
constexpr double kSettleSeconds = 10;

}  // namespace

const std::vector<WatchTemplate>& WatchTemplate::builtIns() {
    static const std::vector<WatchTemplate> catalogue{
        {"builtin.download", "Download finished", "arrow.down.circle", WatchRule::progressBar(kFinishedBar), {}, true},
        {"builtin.build",
         "Build or CI result",
         "hammer",
         WatchRule::textMatches(std::string(resultPattern)),
         {},
         false},
        {"builtin.upload",
         "Upload or export finished",
         "square.and.arrow.up",
         WatchRule::progressBar(kFinishedBar),
         {},
         true},
        {"builtin.render", "Video render finished", "film", WatchRule::stopsChanging(kSettleSeconds), {}, true},
        {"builtin.threshold",
         "Number crosses a limit",
         "number",
         WatchRule::number(WatchComparison::atLeast, 100),
         {},
         false},
        {"builtin.changed", "Region changed", "sparkles.rectangle.stack", WatchRule::pixelsChange(0.06), {}, false},
        {"builtin.idle", "Stopped changing", "pause.circle", WatchRule::stopsChanging(kSettleSeconds), {}, false},
        {"builtin.countdown", "Countdown reaches zero", "timer", WatchRule::countdownEnds(), {}, false},
    };
    return catalogue;
}

bool WatchTemplate::isBuiltIn() const { return id.starts_with(kBuiltInPrefix); }

WatchTemplate WatchTemplate::duplicate(std::string newID, std::string newName) const {
    WatchTemplate copy = *this;
    copy.id = std::move(newID);
    copy.name = std::move(newName);
    return copy;
}

WatchRule WatchTemplate::proposedRule(std::string_view text, double aspectRatio) const {
    if (!adapts) return rule;
    const std::string_view trimmed = UnicodeText::trimmingWhitespaceAndNewlines(text);
    if (trimmed.empty())
        return !std::isnan(aspectRatio) && aspectRatio >= kBarAspectRatio ? WatchRule::progressBar(kFinishedBar)
                                                                          : WatchRule::stopsChanging(kSettleSeconds);
    if (!WatchTextSupport::percentages(trimmed).empty()) return WatchRule::number(WatchComparison::atLeast, 100);
    if (WatchTextSupport::remaining(trimmed)) return WatchRule::countdownEnds();
    return WatchRule::textMatches(std::string(donePattern));
}

nlohmann::json WatchTemplate::toJson() const {
    return nlohmann::json{
        {"id", id},        {"name", name}, {"symbol", symbol}, {"rule", rule.toJson()}, {"outcome", outcome.toJson()},
        {"adapts", adapts}};
}

WatchTemplate WatchTemplate::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) throw WatchDecodeError("A template is an object");
    const auto required = [&](const char* key) -> const nlohmann::json& {
        auto it = json.find(key);
        if (it == json.end()) throw WatchDecodeError("Template without \"" + std::string(key) + "\"");
        return *it;
    };
    const auto text = [&](const char* key) {
        const auto& value = required(key);
        if (!value.is_string()) throw WatchDecodeError("Template \"" + std::string(key) + "\" is not a text");
        return value.get<std::string>();
    };
    WatchTemplate result{text("id"),
                         text("name"),
                         text("symbol"),
                         WatchRule::fromJson(required("rule")),
                         WatchOutcome::fromJson(required("outcome")),
                         false};
    const auto& adapts = required("adapts");
    if (!adapts.is_boolean()) throw WatchDecodeError("Template \"adapts\" is not a boolean");
    result.adapts = adapts.get<bool>();
    return result;
}
