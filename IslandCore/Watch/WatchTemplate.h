#pragma once

// A named starting point for a new watch: a rule, an outcome, and whether
// the rule is proposed afresh from what the picked region shows. Eight
// built-in templates (ids beginning "builtin.") are fixed; the user's own are
// stored in watch-templates.json.

#include "IslandCore/Watch/WatchOutcome.h"
#include "IslandCore/Watch/WatchRule.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

struct WatchTemplate {
    std::string id;
    std::string name;
    std::string symbol;
    WatchRule rule;
    WatchOutcome outcome;
    bool adapts = false;

    static constexpr const char* kBuiltInPrefix = "builtin.";

    // Constants, so that they hold their text before any static of the
    // program is made (the catalogue may be asked for by one).
    // "done", "complete", "saved", "tamamlandı", … as whole words.
    static constexpr std::string_view donePattern =
        "\\b(done|complete(d)?|finished|downloaded|uploaded|exported|saved|tamamland[\u0131i]|bitti)\\b";
    // A build or CI result: success and failure words and check or cross marks.
    static constexpr std::string_view resultPattern =
        "\\b(succeeded|success|passed|failed|failure|errors?|ba[s\u015f]ar[\u0131i]l[\u0131i]|"
        "ba[s\u015f]ar[\u0131i]s[\u0131i]z)\\b|[\u2713\u2714\u2717\u2718]";

    static const std::vector<WatchTemplate>& builtIns();

    bool isBuiltIn() const;

    // A copy under a new id (a fresh UUID's text) and name.
    WatchTemplate duplicate(std::string newID, std::string newName) const;

    // The rule a watch made from this template starts with once a region is
    // picked: the template's own unless it adapts; then a bar when the region
    // shows no text and is at least five times as wide as high, a number rule
    // for a percentage, a countdown for a remaining time, else "done" words.
    WatchRule proposedRule(std::string_view text, double aspectRatio) const;

    nlohmann::json toJson() const;
    // Throws WatchDecodeError; every member is required.
    static WatchTemplate fromJson(const nlohmann::json& json);

    friend bool operator==(const WatchTemplate&, const WatchTemplate&) = default;
};
