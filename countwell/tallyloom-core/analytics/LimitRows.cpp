#include "countwell/tallyloom-core/analytics/LimitRows.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "countwell/tallyloom-core/core/LimitWindow.h"
#include "countwell/tallyloom-core/core/Saturating.h"
#include "countwell/tallyloom-core/core/Tool.h"
#include "countwell/tallyloom-core/store/UsageStore.h"

namespace tallyloom::LimitRows {

namespace {

using Owner = std::optional<std::string>;

// Readings of Codex that account attribution could not place.
constexpr std::string_view kUnknownOwner = "?";

struct Reading {
    int64_t ts_ms = 0;
    Provider provider = Provider::anthropic;
    Tool tool = Tool::claude_code;
    std::string limit_id;
    std::string window;
    std::optional<double> used_pct;
    std::optional<int64_t> resets_at;
    std::optional<std::string> plan;
    std::string source;
    Accuracy accuracy = Accuracy::exact;
    Owner owner;
};

// Number of Codex accounts in the evidence; two or more keep their limits apart.
Result<int64_t> codexAccountCount(UsageStore& store) {
    std::set<Owner> owners;
    auto collect = [&owners](Statement& stmt) -> Result<bool> {
        Owner owner;
        TALLYLOOM_TRY_ASSIGN(owner, stmt.optionalText(0));
        owners.insert(std::move(owner));
        return true;
    };
    auto events = store.queryRows<bool>(
        "SELECT owner, MIN(ts_ms), MAX(ts_ms), COUNT(*) FROM usage_event WHERE tool = 'codex' GROUP BY owner", {},
        collect);
    if (!events) return events.error();
    auto readings = store.queryRows<bool>(
        "SELECT owner, MIN(ts_ms), MAX(ts_ms) FROM limit_snapshot WHERE tool = 'codex' AND owner IS NOT ?1 GROUP BY "
        "owner",
        {kUnknownOwner}, collect);
    if (!readings) return readings.error();
    return int64_t(owners.size());  // none counts once, like one more account
}

Result<std::vector<Reading>> latestReadings(UsageStore& store, int64_t nowMs) {
    return store.queryRows<Reading>(
        "SELECT s.ts_ms, s.provider, s.tool, s.account, s.limit_id, s.window, s.used_pct, s.resets_at, s.status, "
        "s.plan, s.source, s.accuracy, s.owner FROM limit_snapshot s JOIN (SELECT provider, tool, account, owner, "
        "limit_id, window, MAX(ts_ms) AS m FROM limit_snapshot WHERE ts_ms BETWEEN 0 AND ?1 GROUP BY provider, tool, "
        "account, owner, limit_id, window) g ON s.provider = g.provider AND s.tool = g.tool AND s.account = g.account "
        "AND s.limit_id = g.limit_id AND s.window = g.window AND s.owner IS g.owner AND s.ts_ms = g.m ORDER BY "
        "s.provider, s.window",
        {nowMs}, [](Statement& stmt) -> Result<Reading> {
            Reading r;
            std::string text;
            TALLYLOOM_TRY_ASSIGN(r.ts_ms, stmt.requireInt64(0));
            TALLYLOOM_TRY_ASSIGN(text, stmt.requireText(1));
            r.provider = providerFromString(text).value_or(Provider::anthropic);
            TALLYLOOM_TRY_ASSIGN(text, stmt.requireText(2));
            r.tool = toolFromString(text).value_or(Tool::claude_code);
            TALLYLOOM_TRY_ASSIGN(r.limit_id, stmt.requireText(4));
            TALLYLOOM_TRY_ASSIGN(r.window, stmt.requireText(5));
            TALLYLOOM_TRY_ASSIGN(r.used_pct, stmt.optionalReal(6));
            TALLYLOOM_TRY_ASSIGN(r.resets_at, stmt.optionalInt64(7));
            TALLYLOOM_TRY_ASSIGN(r.plan, stmt.optionalText(9));
            TALLYLOOM_TRY_ASSIGN(r.source, stmt.requireText(10));
            TALLYLOOM_TRY_ASSIGN(text, stmt.requireText(11));
            r.accuracy = accuracyFromString(text);
            TALLYLOOM_TRY_ASSIGN(r.owner, stmt.optionalText(12));
            return r;
        });
}

Result<std::vector<Sample>> history(UsageStore& store, const Reading& r, int64_t fromMs, int64_t toMs,
                                    const OwnerFilter& filter) {
    return store.queryRows<Sample>(
        "SELECT ts_ms, used_pct FROM limit_snapshot WHERE provider = ?1 AND limit_id = ?2 AND window = ?3 AND ts_ms "
        "BETWEEN ?4 AND ?5 AND used_pct IS NOT NULL AND (?6 = 0 OR owner IS ?7) ORDER BY ts_ms",
        {toString(r.provider), std::string_view(r.limit_id), std::string_view(r.window), fromMs, toMs,
         int64_t(filter.on ? 1 : 0), sqlText(filter.owner)},
        [](Statement& stmt) -> Result<Sample> {
            Sample sample;
            std::optional<double> used;
            TALLYLOOM_TRY_ASSIGN(sample.ts_ms, stmt.requireInt64(0));
            TALLYLOOM_TRY_ASSIGN(used, stmt.optionalReal(1));
            sample.used_pct = used.value_or(0.0);
            return sample;
        });
}

#undef TALLYLOOM_TRY_ASSIGN

// Whether usage of the reading's limit happened after it (in (ts_ms, now]).
Result<bool> usageSince(UsageStore& store, const Reading& r, int64_t nowMs, const OwnerFilter& filter) {
    auto rows = store::usage_rows(store, Saturating::add(r.ts_ms, int64_t(1)), Saturating::add(nowMs, int64_t(1)));
    if (!rows) return rows.error();
    for (const UsageRow& row : *rows)
        if (reading_covers_row(r.provider, r.limit_id, r.window, row) && owner_matches(row, filter)) return true;
    return false;
}

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Limits are keyed by provider text, owner (none first), limit id and window.
using LimitKey = std::tuple<std::string, Owner, std::string, std::string>;

nlohmann::ordered_json doubleJson(const std::optional<double>& value) {
    return value && std::isfinite(*value) ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json integerJson(const std::optional<int64_t>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

bool reading_covers_row(Provider provider, std::string_view limitId, std::string_view window, const UsageRow& row) {
    std::string model = asciiLower(row.model);
    if (window == "seven_day_opus" && model.find("opus") == std::string::npos) return false;
    if (window == "seven_day_sonnet" && model.find("sonnet") == std::string::npos) return false;
    switch (provider) {
    case Provider::anthropic: return row.tool == Tool::claude_code;
    case Provider::openai: return row.tool == Tool::codex;
    case Provider::google: {
        if (row.tool != Tool::antigravity) return false;
        if (limitId.empty()) return true;
        bool gemini = model.size() >= 6 && model.compare(0, 6, "gemini") == 0;
        if (limitId == "gemini") return gemini;
        return !gemini;
    }
    }
    return false;
}

bool owner_matches(const UsageRow& row, const OwnerFilter& filter) { return !filter.on || row.owner == filter.owner; }

Result<std::vector<LimitRow>> query_analytics(UsageStore& store, int64_t nowMs) {
    auto latest = latestReadings(store, nowMs);
    if (!latest) return latest.error();

    // Multi-account mode only concerns Codex readings; counting the accounts
    // reads every Codex event, so it is left out when there is none.
    bool multiAccount = false;
    if (std::any_of(latest->begin(), latest->end(), [](const Reading& r) { return r.tool == Tool::codex; })) {
        auto accounts = codexAccountCount(store);
        if (!accounts) return accounts.error();
        multiAccount = *accounts >= 2;
    }

    // Owners only keep Codex limits of several accounts apart.
    std::vector<Reading> readings;
    for (Reading& r : *latest) {
        if (multiAccount && r.tool == Tool::codex) {
            if (r.owner == kUnknownOwner) continue;
        } else {
            r.owner.reset();
        }
        readings.push_back(std::move(r));
    }

    // One reading per limit: the newest (first met on ties), borrowing the
    // latest reset time another source reported when it has none.
    std::map<LimitKey, Reading> chosen;
    std::map<LimitKey, int64_t> latestReset;
    for (const Reading& r : readings) {
        LimitKey key{std::string(toString(r.provider)), r.owner, r.limit_id, r.window};
        if (r.resets_at) {
            auto [it, inserted] = latestReset.emplace(key, *r.resets_at);
            if (!inserted) it->second = std::max(it->second, *r.resets_at);
        }
        auto [it, inserted] = chosen.emplace(key, r);
        if (!inserted && r.ts_ms > it->second.ts_ms) it->second = r;
    }
    for (auto& [key, r] : chosen) {
        if (r.resets_at) continue;
        auto reset = latestReset.find(key);
        if (reset != latestReset.end() && r.ts_ms < Saturating::mul(reset->second, 1000)) r.resets_at = reset->second;
    }

    // The owner of each provider's newest reading is the one shown.
    std::map<Provider, std::pair<int64_t, Owner>> currentOwner;
    for (const auto& [key, r] : chosen) {
        auto [it, inserted] = currentOwner.emplace(r.provider, std::make_pair(r.ts_ms, r.owner));
        if (!inserted && r.ts_ms > it->second.first) it->second = {r.ts_ms, r.owner};
    }
    // After a change of plan only the newest plan's limits are shown.
    std::map<std::pair<Provider, Owner>, std::pair<int64_t, std::string>> currentPlan;
    for (const auto& [key, r] : chosen) {
        if (!r.plan) continue;
        auto [it, inserted] =
            currentPlan.emplace(std::make_pair(r.provider, r.owner), std::make_pair(r.ts_ms, *r.plan));
        if (!inserted && r.ts_ms > it->second.first) it->second = {r.ts_ms, *r.plan};
    }

    std::vector<LimitRow> rows;
    for (const auto& [key, r] : chosen) {
        if (r.plan) {
            auto plan = currentPlan.find({r.provider, r.owner});
            if (plan != currentPlan.end() && plan->second.second != *r.plan) continue;
        }

        LimitRow row;
        row.provider = r.provider;
        row.limit_id = r.limit_id;
        row.window = r.window;
        row.window_minutes = LimitWindow::window_minutes(r.window);
        row.used_pct = r.used_pct;
        row.observed_ms = r.ts_ms;
        row.accuracy = r.accuracy;
        row.plan = r.plan;
        row.source = r.source;
        row.owner = r.owner;
        row.visible = r.owner == currentOwner[r.provider].second;

        std::optional<int64_t> windowMs;
        if (row.window_minutes) windowMs = Saturating::mul(*row.window_minutes, 60000);
        std::optional<int64_t> resetMs;
        if (r.resets_at && *r.resets_at < kIgnoredResetSeconds) {
            row.resets_at = r.resets_at;
            resetMs = Saturating::mul(*r.resets_at, 1000);
        }

        const int64_t age = Saturating::sub(nowMs, r.ts_ms);
        bool candidate;
        if (resetMs) {
            candidate = *resetMs > nowMs;
            if (!candidate) row.state = LimitRow::State::reset;
        } else {
            candidate = !(windowMs && age > *windowMs);
            if (!candidate) row.state = LimitRow::State::stale;
        }
        OwnerFilter filter;
        if (multiAccount && r.tool == Tool::codex) filter = {true, r.owner};
        if (candidate) {
            row.state = LimitRow::State::fresh;
            if (age > kBehindAlwaysMs) {
                row.state = LimitRow::State::behind;
            } else if (age >= kBehindAfterUsageMs) {
                auto since = usageSince(store, r, nowMs, filter);
                if (!since) return since.error();
                if (*since) row.state = LimitRow::State::behind;
            }
        }

        if (row.state == LimitRow::State::fresh && resetMs && windowMs && r.used_pct) {
            const int64_t windowStart = Saturating::sub(*resetMs, *windowMs);
            auto samples = history(store, r, windowStart, nowMs, filter);
            if (!samples) return samples.error();
            row.forecast = ForecastSupport::forecast(*r.used_pct, *resetMs, *windowMs, nowMs, *samples);
        }
        rows.push_back(std::move(row));
    }

    std::stable_sort(rows.begin(), rows.end(), [](const LimitRow& a, const LimitRow& b) {
        std::string_view pa = toString(a.provider), pb = toString(b.provider);
        if (pa != pb) return pa < pb;
        if (a.visible != b.visible) return a.visible;
        if (a.owner.has_value() != b.owner.has_value()) return a.owner.has_value();
        if (a.owner != b.owner) return *a.owner < *b.owner;
        if (a.window_minutes.has_value() != b.window_minutes.has_value()) return a.window_minutes.has_value();
        if (a.window_minutes != b.window_minutes) return *a.window_minutes < *b.window_minutes;
        return a.limit_id < b.limit_id;
    });
    return rows;
}

nlohmann::ordered_json limit_rows_json(const std::vector<LimitRow>& rows) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const LimitRow& row : rows) {
        if (!row.visible) continue;
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        json["provider"] = toString(row.provider);
        json["limit_id"] = row.limit_id;
        json["window"] = row.window;
        json["window_minutes"] = integerJson(row.window_minutes);
        json["used_pct"] = doubleJson(row.used_pct);
        json["resets_at_ms"] = integerJson(row.resets_at);  // seconds, as stored
        json["observed_ms"] = row.observed_ms;
        json["state"] = toString(row.state);
        json["accuracy"] = toString(row.accuracy);
        json["plan"] = row.plan ? nlohmann::ordered_json(*row.plan) : nlohmann::ordered_json(nullptr);
        json["source"] = row.source;
        if (row.forecast) {
            nlohmann::ordered_json forecast = nlohmann::ordered_json::object();
            forecast["kind"] = toString(row.forecast->kind);
            forecast["rate_per_hour"] = doubleJson(row.forecast->rate_per_hour);
            forecast["fills_at_ms"] = integerJson(row.forecast->fills_at_ms);
            forecast["at_reset_pct"] = doubleJson(row.forecast->at_reset_pct);
            json["forecast"] = std::move(forecast);
        } else {
            json["forecast"] = nullptr;
        }
        list.push_back(std::move(json));
    }
    return list;
}

}  // namespace tallyloom::LimitRows
