#include "IslandCore/AIUsage/AIUsageSupport.h"

#include "IslandCore/Foundation/JsonReadSupport.h"
#include "IslandCore/Foundation/NumberText.h"
#include "IslandCore/Foundation/UnicodeText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace AIUsageSupport {

namespace {

using Json = nlohmann::json;

// Reads the members of one JSON object with the rules of countwell's lines:
// a required member must be present, not null and of its type; an optional
// one may be absent or null, but anything else must be of its type. The
// first violation marks the reader failed; later reads then do nothing.
class ObjectReader {
public:
    explicit ObjectReader(const Json& object) : object_(object), ok_(object.is_object()) {}

    bool ok() const { return ok_; }

    template <typename T, typename Read>
    void required(const char* key, T& out, Read read) {
        if (!ok_) return;
        const Json* value = JsonReadSupport::member(object_, key);
        if (!value || value->is_null()) {
            ok_ = false;
            return;
        }
        auto decoded = read(*value);
        if (!decoded) {
            ok_ = false;
            return;
        }
        out = std::move(*decoded);
    }

    template <typename T, typename Read>
    void optional(const char* key, std::optional<T>& out, Read read) {
        if (!ok_) return;
        const Json* value = JsonReadSupport::member(object_, key);
        if (!value || value->is_null()) return;
        auto decoded = read(*value);
        if (!decoded) {
            ok_ = false;
            return;
        }
        out = std::move(*decoded);
    }

private:
    const Json& object_;
    bool ok_;
};

// Integers only in JSON's integer form or as a whole number, within int64.
std::optional<int64_t> readInteger(const Json& value) { return JsonReadSupport::integer(value); }
std::optional<double> readNumber(const Json& value) { return JsonReadSupport::real(value); }
std::optional<std::string> readString(const Json& value) { return JsonReadSupport::string(value); }
std::optional<bool> readFlag(const Json& value) {
    if (!value.is_boolean()) return std::nullopt;
    return value.get<bool>();
}

template <typename Read>
auto readList(Read read) {
    return [read](const Json& value) -> std::optional<std::vector<typename decltype(read(value))::value_type>> {
        if (!value.is_array()) return std::nullopt;
        std::vector<typename decltype(read(value))::value_type> out;
        out.reserve(value.size());
        for (const Json& element : value) {
            auto decoded = read(element);
            if (!decoded) return std::nullopt;
            out.push_back(std::move(*decoded));
        }
        return out;
    };
}

std::optional<UsageSnapshot::Totals> readTotals(const Json& value) {
    UsageSnapshot::Totals totals;
    ObjectReader r(value);
    r.required("tokens", totals.tokens, readInteger);
    r.required("cost_usd", totals.costUSD, readNumber);
    r.optional("events", totals.events, readInteger);
    r.optional("unpriced_events", totals.unpricedEvents, readInteger);
    r.optional("cache_savings_usd", totals.cacheSavingsUSD, readNumber);
    if (!r.ok()) return std::nullopt;
    return totals;
}

std::optional<UsageSnapshot::Group> readGroup(const Json& value) {
    UsageSnapshot::Group group;
    ObjectReader r(value);
    r.required("key", group.key, readString);
    r.required("label", group.label, readString);
    r.required("tokens", group.tokens, readInteger);
    r.required("cost_usd", group.costUSD, readNumber);
    if (!r.ok()) return std::nullopt;
    return group;
}

std::optional<UsageSnapshot::Forecast> readForecast(const Json& value) {
    UsageSnapshot::Forecast forecast;
    ObjectReader r(value);
    r.required("kind", forecast.kind, readString);
    r.optional("rate_per_hour", forecast.ratePerHour, readNumber);
    r.optional("fills_at_ms", forecast.fillsAtMs, readInteger);
    r.optional("at_reset_pct", forecast.atResetPct, readNumber);
    if (!r.ok()) return std::nullopt;
    return forecast;
}

std::optional<UsageSnapshot::Limit> readLimit(const Json& value) {
    UsageSnapshot::Limit limit;
    ObjectReader r(value);
    r.required("provider", limit.provider, readString);
    r.optional("limit_id", limit.limitId, readString);
    r.required("window", limit.window, readString);
    r.optional("window_minutes", limit.windowMinutes, readInteger);
    r.optional("used_pct", limit.usedPct, readNumber);
    r.optional("resets_at_ms", limit.resetsAtMs, readInteger);
    r.optional("observed_ms", limit.observedMs, readInteger);
    r.required("state", limit.state, readString);
    r.required("accuracy", limit.accuracy, readString);
    r.optional("plan", limit.plan, readString);
    r.optional("forecast", limit.forecast, readForecast);
    if (!r.ok()) return std::nullopt;
    return limit;
}

std::optional<UsageSnapshot::LiveStatus> readLiveStatus(const Json& value) {
    UsageSnapshot::LiveStatus live;
    ObjectReader r(value);
    r.required("tool", live.tool, readString);
    r.required("status", live.status, readString);
    r.optional("message", live.message, readString);
    r.optional("last_read_ms", live.lastReadMs, readInteger);
    r.optional("next_read_ms", live.nextReadMs, readInteger);
    if (!r.ok()) return std::nullopt;
    return live;
}

std::optional<UsageSnapshot::Source> readSource(const Json& value) {
    UsageSnapshot::Source source;
    ObjectReader r(value);
    r.required("id", source.id, readString);
    r.required("found", source.found, readFlag);
    r.required("files", source.files, readInteger);
    if (!r.ok()) return std::nullopt;
    return source;
}

std::optional<UsageSnapshot> readSnapshot(const Json& value) {
    UsageSnapshot snapshot;
    ObjectReader r(value);
    r.required("schema_version", snapshot.schemaVersion, readInteger);
    r.required("generated_ms", snapshot.generatedMs, readInteger);
    r.required("period", snapshot.period, readString);
    r.required("totals", snapshot.totals, readTotals);
    r.optional("previous", snapshot.previous, readTotals);
    r.required("by_tool", snapshot.byTool, readList(readGroup));
    r.required("by_model", snapshot.byModel, readList(readGroup));
    r.required("by_project", snapshot.byProject, readList(readGroup));
    r.required("limits", snapshot.limits, readList(readLimit));
    r.required("sources", snapshot.sources, readList(readSource));
    r.optional("live", snapshot.live, readList(readLiveStatus));
    r.optional("pricing_as_of", snapshot.pricingAsOf, readString);
    if (!r.ok()) return std::nullopt;
    return snapshot;
}

std::optional<UsageMessage::Cli> readCli(const Json& value) {
    UsageMessage::Cli cli;
    ObjectReader r(value);
    r.required("found", cli.found,
               [](const Json& found) -> std::optional<std::map<std::string, std::optional<std::string>>> {
                   if (!found.is_object()) return std::nullopt;
                   std::map<std::string, std::optional<std::string>> out;
                   for (const auto& [tool, path] : found.items()) {
                       if (path.is_null())
                           out[tool] = std::nullopt;
                       else if (path.is_string())
                           out[tool] = path.get<std::string>();
                       else
                           return std::nullopt;
                   }
                   return out;
               });
    if (!r.ok()) return std::nullopt;
    return cli;
}

// The text spelled with its first letter of each word in upper case.
std::string capitalized(std::string_view text) { return UnicodeText::capitalized(text); }

std::string underscoresAsSpaces(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '_', ' ');
    return out;
}

// "%.1f" of tokens / unit, with a full stop, and the unit's letter.
std::string scaled(int64_t tokens, double unit, char suffix) {
    return NumberText::fixed(static_cast<double>(tokens) / unit, 1) + suffix;
}

constexpr double kRoundingBound = 1e15;

}  // namespace

std::optional<UsageMessage> parse(std::string_view line) {
    const Json json = Json::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;

    struct Head {
        int64_t schemaVersion = 0;
        std::string type;
        std::optional<std::string> message;
        std::optional<std::string> bridge;
    } head;
    ObjectReader r(json);
    r.required("schema_version", head.schemaVersion, readInteger);
    r.required("type", head.type, readString);
    r.optional("message", head.message, readString);
    r.optional("bridge", head.bridge, readString);
    if (!r.ok() || head.schemaVersion != schemaVersion) return std::nullopt;

    if (head.type == "snapshot") {
        auto snapshot = readSnapshot(json);
        if (!snapshot) return std::nullopt;
        return UsageMessage{std::move(*snapshot)};
    }
    if (head.type == "error") return UsageMessage{UsageMessage::Error{head.message.value_or("unknown")}};
    if (head.type == "version") return UsageMessage{UsageMessage::Version{head.bridge.value_or("?")}};
    if (head.type == "cli") {
        auto cli = readCli(json);
        if (!cli) return std::nullopt;
        return UsageMessage{std::move(*cli)};
    }
    return std::nullopt;
}

std::optional<UsageSnapshot::Limit> headline(const std::vector<UsageSnapshot::Limit>& limits) {
    std::vector<const UsageSnapshot::Limit*> kept;
    for (const auto& limit : limits)
        if (limit.usedPct) kept.push_back(&limit);
    const auto before = [](const UsageSnapshot::Limit* a, const UsageSnapshot::Limit* b) {
        if (a->isCurrent() != b->isCurrent()) return a->isCurrent();
        const int64_t bMinutes = b->windowMinutes.value_or(std::numeric_limits<int64_t>::max());
        return a->windowMinutes.has_value() && *a->windowMinutes < bMinutes;
    };
    std::stable_sort(kept.begin(), kept.end(), before);
    if (kept.empty()) return std::nullopt;
    return *kept.front();
}

std::string providerLabel(std::string_view provider) {
    if (provider == "anthropic") return "Claude";
    if (provider == "openai") return "OpenAI";
    if (provider == "google") return "Google";
    return capitalized(provider);
}

std::string windowLabel(std::string_view window) {
    if (window == "five_hour") return "5 h";
    if (window == "seven_day" || window == "weekly") return "Week";
    if (window == "thirty_day" || window == "monthly") return "30 d";
    if (window == "daily" || window == "one_day") return "Day";
    return underscoresAsSpaces(window);
}

std::string toolLabel(std::string_view tool) {
    static constexpr std::pair<std::string_view, std::string_view> kLabels[] = {
        {"claude_code", "Claude Code"}, {"codex", "Codex"},   {"opencode", "OpenCode"},
        {"antigravity", "Antigravity"}, {"cowork", "Cowork"}, {"claude_desktop", "Claude Desktop"},
        {"chatgpt_desktop", "ChatGPT"},
    };
    for (const auto& [id, label] : kLabels)
        if (tool == id) return std::string(label);
    return capitalized(underscoresAsSpaces(tool));
}

std::string accuracyLabel(std::string_view accuracy) {
    if (accuracy == "exact") return "Exact";
    if (accuracy == "estimated") return "Estimated";
    if (accuracy == "captured") return "Captured";
    return capitalized(accuracy);
}

std::string compactTokens(int64_t tokens) {
    if (tokens >= 1'000'000'000) return scaled(tokens, 1e9, 'B');
    if (tokens >= 1'000'000) return scaled(tokens, 1e6, 'M');
    if (tokens >= 1'000) return scaled(tokens, 1e3, 'K');
    return std::to_string(tokens);
}

std::string cost(double dollars) { return "$" + NumberText::fixed(dollars, dollars >= 100 ? 0 : 2); }

Date date(int64_t epoch) {
    if (epoch <= 99'999'999'999) return Date::fromSecondsSince1970(static_cast<double>(epoch));
    return Date::fromSecondsSince1970(static_cast<double>(epoch) / 1000.0);
}

int64_t rounded(double value) {
    if (std::isnan(value)) return 0;
    return std::llround(std::clamp(value, -kRoundingBound, kRoundingBound));
}

std::optional<Display> display(const UsageSnapshot::Limit& limit, bool showRemaining) {
    if (!limit.usedPct) return std::nullopt;
    const double used = *limit.usedPct;
    const double value = showRemaining ? std::max(100.0 - used, 0.0) : used;
    std::string text = limit.isCurrent() ? "" : "~";
    text += std::to_string(rounded(value)) + "%";
    return Display{value, std::move(text)};
}

LimitLevel level(std::optional<double> usedPct) {
    if (!usedPct) return LimitLevel::normal;
    if (*usedPct >= 95) return LimitLevel::critical;
    if (*usedPct >= 80) return LimitLevel::warning;
    return LimitLevel::normal;
}

double fillFraction(std::optional<double> usedPct) {
    if (!usedPct || std::isnan(*usedPct)) return 0;
    return std::clamp(*usedPct / 100.0, 0.0, 1.0);
}

std::string alertText(const UsageSnapshot::Limit& limit, double threshold) {
    const double whole = std::isnan(threshold) ? 0 : std::trunc(std::clamp(threshold, -kRoundingBound, kRoundingBound));
    return providerLabel(limit.provider) + " " + windowLabel(limit.window) + " " +
           std::to_string(static_cast<int64_t>(whole)) + "%";
}

std::string substitute(std::string_view format, std::string_view argument) {
    std::string out;
    out.reserve(format.size() + argument.size());
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            const char next = format[i + 1];
            if (next == '@' || next == 'd') {
                out += argument;
                ++i;
                continue;
            }
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

std::string detail(const UsageSnapshot::Limit& limit, const DateFormat& format) {
    std::vector<std::string> parts;
    if (limit.state == "stale")
        parts.push_back(format.localized("old reading"));
    else if (limit.state == "behind")
        parts.push_back(format.localized("used since the reading"));
    else if (limit.state == "reset")
        parts.push_back(format.localized("window has reset"));

    if (limit.resetsAtMs)
        parts.push_back(substitute(format.localized("resets %@"), format.relative(date(*limit.resetsAtMs))));

    if (limit.forecast) {
        if (limit.forecast->fillsAtMs)
            parts.push_back(
                substitute(format.localized("fills around %@"), format.shortTime(date(*limit.forecast->fillsAtMs))));
        else if (limit.forecast->atResetPct)
            parts.push_back(
                substitute(format.localized("~%d%% at reset"), std::to_string(rounded(*limit.forecast->atResetPct))));
    }

    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out += " \u00B7 ";
        out += part;
    }
    return out;
}

std::string liveText(const UsageSnapshot::LiveStatus& status, const DateFormat& format) {
    std::optional<std::string> relative;
    if (status.lastReadMs)
        relative = format.relative(Date::fromSecondsSince1970(static_cast<double>(*status.lastReadMs) / 1000.0));
    if (status.status == "ok") return substitute(format.localized("Read %@"), relative.value_or(""));
    if (status.status == "waiting") return substitute(format.localized("Last read %@"), relative.value_or("\u2014"));
    if (status.status == "not_installed") return format.localized("CLI not found");
    return format.localized("Read failed: ") + status.message.value_or("");
}

std::vector<std::string> settingLiveTool(std::vector<std::string> tools, const std::string& tool, bool on) {
    std::erase(tools, tool);
    if (on) tools.push_back(tool);
    return tools;
}

}  // namespace AIUsageSupport
