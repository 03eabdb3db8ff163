#pragma once

// One usage snapshot as countwell prints it once per watch cycle: totals of
// the chosen period, the groups by tool, model and project, the plan and rate
// limits, the data sources and the state of live limit reading. Plain values,
// made only by AIUsageSupport::parse and never written back.
//
// Units: every field ending in "Ms" is Unix epoch milliseconds, costs are US
// dollars, percentages are percent of a limit (100 = reached, not clamped).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct UsageSnapshot {
    struct Totals {
        int64_t tokens = 0;
        double costUSD = 0;
        std::optional<int64_t> events;
        std::optional<int64_t> unpricedEvents;
        std::optional<double> cacheSavingsUSD;

        friend bool operator==(const Totals&, const Totals&) = default;
    };

    // One row of the tool, model or project list.
    struct Group {
        std::string key;
        std::string label;  // "Hidden project" for a project the user hid
        int64_t tokens = 0;
        double costUSD = 0;

        const std::string& id() const { return key; }
        friend bool operator==(const Group&, const Group&) = default;
    };

    struct Forecast {
        std::string kind;  // "fills", "safe", "idle" or "insufficient"
        std::optional<double> ratePerHour;
        std::optional<int64_t> fillsAtMs;
        std::optional<double> atResetPct;

        friend bool operator==(const Forecast&, const Forecast&) = default;
    };

    // One plan or rate limit.
    struct Limit {
        std::string provider;  // "anthropic", "openai", "google", stored as written
        std::optional<std::string> limitId;
        std::string window;  // "five_hour", "seven_day", …
        std::optional<int64_t> windowMinutes;
        std::optional<double> usedPct;
        std::optional<int64_t> resetsAtMs;
        std::optional<int64_t> observedMs;
        std::string state;  // "fresh", "reset", "stale" or "behind"
        std::string accuracy;  // "exact", "estimated" or "captured"
        std::optional<std::string> plan;
        std::optional<Forecast> forecast;

        // provider/limitId/window, with an empty middle when there is no id.
        std::string id() const;
        // Whether the reading is current: the state is exactly "fresh".
        bool isCurrent() const { return state == "fresh"; }
        // "Claude · 5 h", "OpenAI team · Week": the provider label, the
        // identifier when it says more than the provider, and the window label.
        std::string title() const;

        friend bool operator==(const Limit&, const Limit&) = default;
    };

    // Live limit reading of one tool.
    struct LiveStatus {
        std::string tool;  // "claude", "codex" or "antigravity"
        std::string status;  // "not_installed", "waiting", "ok" or "error"
        std::optional<std::string> message;
        std::optional<int64_t> lastReadMs;
        std::optional<int64_t> nextReadMs;

        const std::string& id() const { return tool; }
        friend bool operator==(const LiveStatus&, const LiveStatus&) = default;
    };

    // A local data source countwell looked for.
    struct Source {
        std::string id;
        bool found = false;
        int64_t files = 0;

        friend bool operator==(const Source&, const Source&) = default;
    };

    int64_t schemaVersion = 1;
    int64_t generatedMs = 0;
    std::string period;
    Totals totals;
    std::optional<Totals> previous;
    std::vector<Group> byTool;
    std::vector<Group> byModel;
    std::vector<Group> byProject;
    std::vector<Limit> limits;
    std::vector<Source> sources;
    // No list when countwell wrote none; an empty list is a different value.
    std::optional<std::vector<LiveStatus>> live;
    std::optional<std::string> pricingAsOf;

    friend bool operator==(const UsageSnapshot&, const UsageSnapshot&) = default;
};
