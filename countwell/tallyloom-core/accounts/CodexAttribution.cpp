#include "countwell/tallyloom-core/accounts/CodexAttribution.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <set>
#include <unordered_map>
#include <utility>

#include "countwell/tallyloom-core/core/LimitWindow.h"
#include "countwell/tallyloom-core/core/Saturating.h"
#include "countwell/tallyloom-core/store/UsageStore.h"

namespace tallyloom::CodexAttribution {

namespace {

// A window that is barely used and resets a whole window (less this margin) ahead has not started.
constexpr int64_t kFreshMarginMs = 120000;
constexpr double kLowUsagePct = 1.0;
// A fall of more than this many points marks a reset of the window.
constexpr double kUsageDropPct = 10.0;
// Climbing back faster than this (points per hour) cannot be one account's usage.
constexpr double kClimbLimitPerHour = 100.0;
constexpr double kMinElapsedHours = 0.000001;
constexpr double kMsPerHour = 3600000.0;

using Owner = std::optional<std::string>;

struct CodexEvent {
    int64_t rowid = 0;
    int64_t ts_ms = 0;
    std::string thread;
    std::optional<int64_t> limit_reset;
    Owner creator;
    Owner owner;
};

struct Window {
    int64_t minutes = 0;
    int64_t resets_at = 0;
    std::optional<double> used;
};

struct CodexReading {
    int64_t ts_ms = 0;
    std::string source;
    std::string limit_id;
    bool main = false;
    std::vector<std::pair<int64_t, Owner>> rows;  // rowid and stored owner
    Owner account;
    std::vector<Window> windows;  // longest first, equal lengths in query order
    std::optional<int64_t> reset;
    std::optional<double> used;
    bool active = false;
    std::optional<int64_t> short_reset;

    // Derives reset, used, active and short reset from the windows.
    void summarise() {
        reset.reset();
        used.reset();
        active = false;
        short_reset.reset();
        if (windows.empty()) return;
        const Window& first = windows.front();
        reset = first.resets_at;
        used = first.used;
        active = !window_is_fresh(first.minutes, first.resets_at, first.used, ts_ms);
        for (size_t i = windows.size() - 1; i >= 1; --i) {
            const Window& w = windows[i];
            if (!window_is_fresh(w.minutes, w.resets_at, w.used, ts_ms)) {
                short_reset = w.resets_at;
                break;
            }
        }
    }
};

struct Cluster {
    ResetRange range;
    int64_t minTs = std::numeric_limits<int64_t>::max();
    int64_t maxTs = std::numeric_limits<int64_t>::min();
    std::set<std::string> creators;
    std::set<std::string> accounts;
    Owner owner;

    void widen(int64_t ts) {
        minTs = std::min(minTs, ts);
        maxTs = std::max(maxTs, ts);
    }
};

// none, one name, or ambiguous.
struct SoleName {
    Owner name;
    bool ambiguous = false;
};

SoleName sole_name(const std::set<std::string>& names) {
    if (names.empty()) return {};
    if (names.size() == 1) return {*names.begin(), false};
    return {std::nullopt, true};
}

Result<std::vector<CodexEvent>> readEvents(UsageStore& store) {
    return store.queryRows<CodexEvent>(
        "SELECT rowid, ts_ms, COALESCE(session_id, '') || '/' || COALESCE(thread_id, ''), limit_reset, creator, owner\n"
        "         FROM usage_event WHERE tool = ?1 ORDER BY ts_ms, rowid",
        {std::string_view("codex")}, [](Statement& stmt) -> Result<CodexEvent> {
            CodexEvent event;
            TALLYLOOM_TRY_ASSIGN(event.rowid, stmt.requireInt64(0));
            TALLYLOOM_TRY_ASSIGN(event.ts_ms, stmt.requireInt64(1));
            TALLYLOOM_TRY_ASSIGN(event.thread, stmt.requireText(2));
            TALLYLOOM_TRY_ASSIGN(event.limit_reset, stmt.optionalInt64(3));
            TALLYLOOM_TRY_ASSIGN(event.creator, stmt.optionalText(4));
            TALLYLOOM_TRY_ASSIGN(event.owner, stmt.optionalText(5));
            return event;
        });
}

struct LimitRowRead {
    int64_t rowid = 0;
    int64_t ts_ms = 0;
    std::string source;
    std::string limit_id;
    std::string window;
    std::optional<int64_t> resets_at;
    std::optional<double> used;
    std::string account;
    Owner owner;
};

Result<std::vector<CodexReading>> readReadings(UsageStore& store) {
    auto rows = store.queryRows<LimitRowRead>(
        "SELECT rowid, ts_ms, source, limit_id, window, resets_at, used_pct, account, owner\n"
        "         FROM limit_snapshot WHERE tool = ?1 ORDER BY ts_ms, source, limit_id",
        {std::string_view("codex")}, [](Statement& stmt) -> Result<LimitRowRead> {
            LimitRowRead row;
            TALLYLOOM_TRY_ASSIGN(row.rowid, stmt.requireInt64(0));
            TALLYLOOM_TRY_ASSIGN(row.ts_ms, stmt.requireInt64(1));
            TALLYLOOM_TRY_ASSIGN(row.source, stmt.requireText(2));
            TALLYLOOM_TRY_ASSIGN(row.limit_id, stmt.requireText(3));
            TALLYLOOM_TRY_ASSIGN(row.window, stmt.requireText(4));
            TALLYLOOM_TRY_ASSIGN(row.resets_at, stmt.optionalInt64(5));
            TALLYLOOM_TRY_ASSIGN(row.used, stmt.optionalReal(6));
            TALLYLOOM_TRY_ASSIGN(row.account, stmt.requireText(7));
            TALLYLOOM_TRY_ASSIGN(row.owner, stmt.optionalText(8));
            return row;
        });
    if (!rows) return rows.error();

    std::vector<CodexReading> readings;
    for (LimitRowRead& row : *rows) {
        bool joins = !readings.empty() && readings.back().ts_ms == row.ts_ms && readings.back().source == row.source &&
                     readings.back().limit_id == row.limit_id;
        if (!joins) {
            CodexReading reading;
            reading.ts_ms = row.ts_ms;
            reading.source = row.source;
            reading.limit_id = row.limit_id;
            reading.main = row.limit_id == "codex";
            if (!row.account.empty()) reading.account = row.account;
            readings.push_back(std::move(reading));
        }
        CodexReading& reading = readings.back();
        reading.rows.emplace_back(row.rowid, std::move(row.owner));
        if (!reading.main || !row.resets_at) continue;
        auto minutes = LimitWindow::window_minutes(row.window);
        if (!minutes) continue;
        Window window{*minutes, *row.resets_at, row.used};
        // Longest first; a window of equal length goes after those already there.
        auto at = std::find_if(reading.windows.begin(), reading.windows.end(),
                               [&](const Window& w) { return w.minutes < window.minutes; });
        reading.windows.insert(at, window);
        reading.summarise();
    }
    return readings;
}

#undef TALLYLOOM_TRY_ASSIGN

// Test B of a cluster: a fall of more than 10 points followed by a climb
// back faster than 100 points per hour means readings of two accounts.
bool climbConflict(const std::vector<std::pair<int64_t, double>>& points) {
    double max = std::numeric_limits<double>::lowest();
    bool pending = false;
    int64_t startTs = 0;
    double startUsed = 0;
    for (const auto& [ts, used] : points) {
        bool near = used >= max - kUsageDropPct;
        if (pending && near) {
            double hours = std::max(double(Saturating::sub(ts, startTs)) / kMsPerHour, kMinElapsedHours);
            if ((used - startUsed) / hours > kClimbLimitPerHour) return true;
            pending = false;
        } else if (pending) {
            if (used < startUsed) startTs = ts, startUsed = used;
        } else if (!near) {
            startTs = ts, startUsed = used;
            pending = true;
        }
        max = std::max(max, used);
    }
    return false;
}

struct Entry {
    int64_t ts = 0;
    std::optional<double> used;
    std::optional<int64_t> short_reset;
};

// Test A of a cluster: the shorter windows' resets form groups whose time spans overlap.
bool shortWindowConflict(const std::vector<Entry>& entries) {
    std::vector<int64_t> shortResets;
    for (const Entry& e : entries)
        if (e.short_reset) shortResets.push_back(*e.short_reset);
    std::vector<ResetRange> subs = cluster_resets(std::move(shortResets));
    if (subs.size() < 2) return false;
    std::vector<TimeSpan> spans(subs.size(),
                                TimeSpan{std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()});
    for (const Entry& e : entries) {
        if (!e.short_reset) continue;
        for (size_t i = 0; i < subs.size(); ++i) {
            if (subs[i].lo <= *e.short_reset && *e.short_reset <= subs[i].hi) {
                spans[i].start = std::min(spans[i].start, e.ts);
                spans[i].end = std::max(spans[i].end, e.ts);
                break;
            }
        }
    }
    return spans_overlap(std::move(spans));
}

struct Update {
    int64_t rowid = 0;
    Owner owner;
};

Status writeUpdates(UsageStore& store, const std::vector<Update>& events, const std::vector<Update>& readings) {
    if (events.empty() && readings.empty()) return {};
    if (Status begun = store.begin(); !begun) return begun;
    auto run = [&store](std::string_view sql, const std::vector<Update>& updates) -> Status {
        for (const Update& u : updates)
            if (Status s = store.execute(sql, {u.rowid, sqlText(u.owner)}); !s) return s;
        return {};
    };
    Status status = run("UPDATE usage_event SET owner = ?2 WHERE rowid = ?1", events);
    if (status) status = run("UPDATE limit_snapshot SET owner = ?2 WHERE rowid = ?1", readings);
    if (status) status = store.commit();
    if (!status) store.rollback();
    return status;
}

}  // namespace

std::vector<ResetRange> cluster_resets(std::vector<int64_t> values) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    std::vector<ResetRange> ranges;
    for (int64_t value : values) {
        if (!ranges.empty() && value <= Saturating::add(ranges.back().hi, kClusterGapSeconds))
            ranges.back().hi = value;
        else
            ranges.push_back({value, value});
    }
    return ranges;
}

std::optional<size_t> find_cluster(const std::vector<ResetRange>& ranges, int64_t x) {
    auto it = std::partition_point(ranges.begin(), ranges.end(),
                                   [x](const ResetRange& r) { return Saturating::add(r.hi, kClusterGapSeconds) < x; });
    if (it == ranges.end() || Saturating::sub(it->lo, kClusterGapSeconds) > x) return std::nullopt;
    return size_t(it - ranges.begin());
}

bool spans_overlap(std::vector<TimeSpan> spans) {
    std::sort(spans.begin(), spans.end(), [](const TimeSpan& a, const TimeSpan& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    auto startsBefore = [](const TimeSpan& a, const TimeSpan& b) {
        // a starts more than the overlap limit before b ends
        return Saturating::sub(b.end, a.start) > kOverlapLimitMs;
    };
    for (size_t i = 0; i < spans.size(); ++i) {
        for (size_t j = i + 1; j < spans.size() && startsBefore(spans[j], spans[i]); ++j)
            if (startsBefore(spans[i], spans[j])) return true;
    }
    return false;
}

bool window_is_fresh(int64_t minutes, int64_t resetsAt, std::optional<double> used, int64_t tsMs) {
    if (!used || !(*used < kLowUsagePct)) return false;
    int64_t ahead = Saturating::sub(Saturating::mul(resetsAt, 1000), tsMs);
    return ahead >= Saturating::sub(Saturating::mul(minutes, 60000), kFreshMarginMs);
}

Status attribute_codex_owners(UsageStore& store) {
    auto eventsRead = readEvents(store);
    if (!eventsRead) return eventsRead.error();
    auto readingsRead = readReadings(store);
    if (!readingsRead) return readingsRead.error();
    const std::vector<CodexEvent>& events = *eventsRead;
    const std::vector<CodexReading>& readings = *readingsRead;

    // Clusters of long-window resets, anchored by the readings whose window has started.
    std::vector<int64_t> anchors;
    for (const CodexReading& r : readings)
        if (r.active && r.reset) anchors.push_back(*r.reset);
    std::vector<Cluster> clusters;
    for (const ResetRange& range : cluster_resets(std::move(anchors))) {
        Cluster cluster;
        cluster.range = range;
        clusters.push_back(std::move(cluster));
    }
    std::vector<ResetRange> ranges;
    for (const Cluster& c : clusters) ranges.push_back(c.range);

    auto clusterOf = [&ranges](const std::optional<int64_t>& reset) -> std::optional<size_t> {
        return reset ? find_cluster(ranges, *reset) : std::nullopt;
    };
    std::vector<std::optional<size_t>> eventCluster(events.size());
    std::vector<std::optional<size_t>> readingCluster(readings.size());
    for (size_t i = 0; i < events.size(); ++i) {
        eventCluster[i] = clusterOf(events[i].limit_reset);
        if (!eventCluster[i]) continue;
        Cluster& c = clusters[*eventCluster[i]];
        c.widen(events[i].ts_ms);
        if (events[i].creator) c.creators.insert(*events[i].creator);
    }
    for (size_t i = 0; i < readings.size(); ++i) {
        readingCluster[i] = clusterOf(readings[i].reset);
        if (!readingCluster[i]) continue;
        Cluster& c = clusters[*readingCluster[i]];
        c.widen(readings[i].ts_ms);
        if (readings[i].account) c.accounts.insert(*readings[i].account);
    }

    std::vector<TimeSpan> clusterSpans;
    for (const Cluster& c : clusters) clusterSpans.push_back({c.minTs, c.maxTs});
    bool ambiguous = spans_overlap(std::move(clusterSpans));

    // The owner of each cluster.
    std::vector<std::vector<Entry>> entries(clusters.size());
    for (size_t i = 0; i < readings.size(); ++i)
        if (readingCluster[i] && readings[i].active && readings[i].reset)
            entries[*readingCluster[i]].push_back({readings[i].ts_ms, readings[i].used, readings[i].short_reset});
    for (size_t k = 0; k < clusters.size(); ++k) {
        Cluster& c = clusters[k];
        std::vector<Entry>& list = entries[k];
        std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.ts < b.ts; });
        std::vector<std::pair<int64_t, double>> points;
        for (const Entry& e : list)
            if (e.used) points.emplace_back(e.ts, *e.used);
        bool conflict = shortWindowConflict(list) || climbConflict(points);
        SoleName name;
        if (!conflict) {
            name = sole_name(c.accounts);
            if (!name.name && !name.ambiguous) name = sole_name(c.creators);
        }
        if (conflict || name.ambiguous) {
            c.owner.reset();
            ambiguous = true;
        } else {
            c.owner = name.name;
        }
    }

    // One name in all the evidence, and no sign of parallel accounts: it owns everything.
    std::set<std::string> known;
    for (const Cluster& c : clusters)
        if (c.owner) known.insert(*c.owner);
    for (const CodexEvent& e : events)
        if (e.creator) known.insert(*e.creator);
    for (const CodexReading& r : readings)
        if (r.account) known.insert(*r.account);
    Owner defaultOwner;
    if (known.size() == 1 && !ambiguous) {
        defaultOwner = *known.begin();
        for (Cluster& c : clusters) c.owner = defaultOwner;
    }

    // Events: the creator, else the cluster's owner, else the thread's neighbours agree.
    std::vector<Owner> candidate(events.size());
    std::vector<bool> anchored(events.size(), false);
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].creator) {
            candidate[i] = events[i].creator;
            anchored[i] = true;
        } else if (eventCluster[i]) {
            candidate[i] = clusters[*eventCluster[i]].owner;
            anchored[i] = true;
        }
    }
    std::unordered_map<std::string, std::vector<size_t>> threads;
    for (size_t i = 0; i < events.size(); ++i) threads[events[i].thread].push_back(i);
    for (const auto& entry : threads) {
        const std::vector<size_t>& members = entry.second;
        std::vector<std::optional<size_t>> before(members.size()), after(members.size());
        std::optional<size_t> last;
        for (size_t j = 0; j < members.size(); ++j) {
            before[j] = last;
            if (anchored[members[j]]) last = members[j];
        }
        last.reset();
        for (size_t j = members.size(); j-- > 0;) {
            after[j] = last;
            if (anchored[members[j]]) last = members[j];
        }
        for (size_t j = 0; j < members.size(); ++j) {
            size_t i = members[j];
            if (anchored[i]) continue;
            const Owner* earlier = before[j] ? &candidate[*before[j]] : nullptr;
            const Owner* later = after[j] ? &candidate[*after[j]] : nullptr;
            if (earlier && later && *earlier && *later && **earlier == **later)
                candidate[i] = *earlier;
            else
                candidate[i] = defaultOwner;
        }
    }

    // Readings: the account, the cluster, a main reading of the same time and
    // source, the events of the same time, the default owner, else unknown.
    std::map<std::pair<int64_t, std::string>, Owner> recorded;
    for (size_t i = 0; i < readings.size(); ++i) {
        const CodexReading& r = readings[i];
        if (!r.main) continue;
        if (r.account)
            recorded[{r.ts_ms, r.source}] = r.account;
        else if (readingCluster[i])
            recorded[{r.ts_ms, r.source}] = clusters[*readingCluster[i]].owner;
    }
    std::map<int64_t, std::set<Owner>> candidatesAt;
    for (size_t i = 0; i < events.size(); ++i) candidatesAt[events[i].ts_ms].insert(candidate[i]);

    std::vector<Update> eventUpdates;
    for (size_t i = 0; i < events.size(); ++i)
        if (candidate[i] != events[i].owner) eventUpdates.push_back({events[i].rowid, candidate[i]});

    std::vector<Update> readingUpdates;
    for (size_t i = 0; i < readings.size(); ++i) {
        const CodexReading& r = readings[i];
        Owner owner;
        if (r.account) {
            owner = r.account;
        } else if (readingCluster[i]) {
            owner = clusters[*readingCluster[i]].owner;
        } else if (auto rec = recorded.find({r.ts_ms, r.source}); rec != recorded.end()) {
            owner = rec->second;
        } else if (auto at = candidatesAt.find(r.ts_ms); at != candidatesAt.end() && at->second.size() == 1) {
            owner = *at->second.begin();
        } else {
            owner = defaultOwner ? defaultOwner : Owner(std::string(kUnknownOwner));
        }
        // Compared row by row, so no row of a reading keeps a stale owner.
        for (const auto& [rowid, stored] : r.rows)
            if (stored != owner) readingUpdates.push_back({rowid, owner});
    }

    return writeUpdates(store, eventUpdates, readingUpdates);
}

Result<std::optional<std::optional<std::string>>> last_codex_owner_before(UsageStore& store,
                                                                          const std::optional<std::string>& excluded,
                                                                          int64_t tsMs) {
    auto row = store.queryRow<std::optional<std::string>>(
        "SELECT owner FROM limit_snapshot WHERE tool = 'codex' AND owner IS NOT ?1 AND ts_ms <= ?2 ORDER BY ts_ms DESC "
        "LIMIT 1",
        {sqlText(excluded), tsMs}, [](Statement& stmt) { return stmt.optionalText(0); });
    if (!row) return row.error();
    return *row;
}

}  // namespace tallyloom::CodexAttribution
