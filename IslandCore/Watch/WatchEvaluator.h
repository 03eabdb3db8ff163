#pragma once

// The judge of one watch: turns the samples of a region, in the order they
// were taken, into whether the rule holds, the moment it starts to hold
// (fired), a short status text and, where the rule has one, a progress.

#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Watch/WatchRule.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One sample of a watched region. `text` is absent when the sample was taken
// without text recognition; `signature` and `progress` when the rule needs
// no pixels.
struct WatchObservation {
    std::optional<std::string> text;
    std::optional<std::vector<std::uint8_t>> signature;
    std::optional<double> progress;
    Date time;

    friend bool operator==(const WatchObservation&, const WatchObservation&) = default;
};

struct WatchEvaluation {
    bool fired = false;
    bool satisfied = false;
    std::string status;
    std::optional<double> progress;

    friend bool operator==(const WatchEvaluation&, const WatchEvaluation&) = default;
};

class WatchEvaluator {
public:
    explicit WatchEvaluator(WatchRule watchRule) : rule(std::move(watchRule)) {}

    // Replacing the rule keeps the memory; reset() clears it.
    WatchRule rule;

    WatchEvaluation evaluate(const WatchObservation& observation);
    void reset();

    friend bool operator==(const WatchEvaluator&, const WatchEvaluator&) = default;

    // Status texts of the pixel rules and of an unreadable value.
    static constexpr const char* kChanged = "changed";
    static constexpr const char* kWatching = "watching";
    static constexpr const char* kIdle = "idle";
    static constexpr const char* kChanging = "changing";
    static constexpr const char* kUnread = "\u2014";
    // The longest status text of a text rule, in characters.
    static constexpr int kStatusLimit = 18;

private:
    std::optional<std::string> baselineText_;
    std::optional<std::vector<std::uint8_t>> baselineSignature_;
    std::optional<std::vector<std::uint8_t>> lastSignature_;
    std::optional<Date> lastChange_;
    std::optional<double> longestRemaining_;
    bool sawPartialBar_ = false;
    bool wasSatisfied_ = false;
};
