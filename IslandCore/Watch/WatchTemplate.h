#pragma once

// A named starting point for a new watch: a rule, an outcome, and whether
// the rule is proposed afresh from what the picked region shows. Eight
// built-in templates (ids beginning "builtin.") are fixed; the user's own are
// stored in watch-templates.json.

#include "IslandCore/Watch/WatchOutcome.h"
#include "IslandCore/Watch/WatchRule.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

struct WatchTemplate {
    std::string id;
    std::string name;
    std::string symbol;
    WatchRule rule;
    WatchOutcome outcome;
    bool adapts = false;

    static constexpr const char* kBuiltInPrefix = "builtin.";

    // "done", "complete", "saved", "tamamlandı", … as whole words.
    static const std::string donePattern;
    // A build or CI result: success and failure words and check or cross marks.
    static const std::string resultPattern;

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
