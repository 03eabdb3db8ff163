#pragma once

// What a region watch waits for: a rule over the text recognised in the
// region, a number in it, its pixels or a progress bar in it.
//
// Stored JSON: an object with exactly one key, the kind's name, whose value
// holds the payload under "_0" and "_1":
//   {"number": {"_0": "atLeast", "_1": 90}}   {"textChanges": {}}

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

enum class WatchComparison { atLeast, atMost, equal };

namespace WatchComparisonNames {
std::string toString(WatchComparison comparison);
std::optional<WatchComparison> fromString(std::string_view text);
std::vector<WatchComparison> allCases();
}  // namespace WatchComparisonNames

// A stored watch record that cannot be read; what() is the reason.
struct WatchDecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct WatchRule {
    struct TextAppears {
        std::string text;
        friend bool operator==(const TextAppears&, const TextAppears&) = default;
    };
    struct TextMatches {
        std::string pattern;
        friend bool operator==(const TextMatches&, const TextMatches&) = default;
    };
    struct TextChanges {
        friend bool operator==(const TextChanges&, const TextChanges&) = default;
    };
    struct Number {
        WatchComparison comparison = WatchComparison::atLeast;
        double target = 0;
        friend bool operator==(const Number&, const Number&) = default;
    };
    struct PixelsChange {
        double threshold = 0;
        friend bool operator==(const PixelsChange&, const PixelsChange&) = default;
    };
    struct StopsChanging {
        double seconds = 0;
        friend bool operator==(const StopsChanging&, const StopsChanging&) = default;
    };
    struct ProgressBar {
        double threshold = 0;
        friend bool operator==(const ProgressBar&, const ProgressBar&) = default;
    };
    struct CountdownEnds {
        friend bool operator==(const CountdownEnds&, const CountdownEnds&) = default;
    };

    std::variant<TextAppears, TextMatches, TextChanges, Number, PixelsChange, StopsChanging, ProgressBar, CountdownEnds>
        kind;

    static WatchRule textAppears(std::string text) { return {TextAppears{std::move(text)}}; }
    static WatchRule textMatches(std::string pattern) { return {TextMatches{std::move(pattern)}}; }
    static WatchRule textChanges() { return {TextChanges{}}; }
    static WatchRule number(WatchComparison comparison, double target) { return {Number{comparison, target}}; }
    static WatchRule pixelsChange(double threshold) { return {PixelsChange{threshold}}; }
    static WatchRule stopsChanging(double seconds) { return {StopsChanging{seconds}}; }
    static WatchRule progressBar(double threshold) { return {ProgressBar{threshold}}; }
    static WatchRule countdownEnds() { return {CountdownEnds{}}; }

    template <typename Kind>
    const Kind* as() const {
        return std::get_if<Kind>(&kind);
    }

    // What an observation of the region must carry for this rule.
    bool needsOCR() const;
    bool needsSignature() const;
    bool needsProgressBar() const;

    // The kind's stored name ("textAppears", …).
    std::string kindName() const;

    nlohmann::json toJson() const;
    // Throws WatchDecodeError.
    static WatchRule fromJson(const nlohmann::json& json);

    friend bool operator==(const WatchRule&, const WatchRule&) = default;
};

inline constexpr const char* kWatchKeyCountError = "Invalid number of keys found, expected one.";
