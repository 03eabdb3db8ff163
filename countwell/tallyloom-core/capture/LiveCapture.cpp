#include "countwell/tallyloom-core/capture/LiveCapture.h"

#include <charconv>
#include <system_error>

#include "countwell/tallyloom-core/accounts/CodexAttribution.h"
#include "countwell/tallyloom-core/capture/CliFinder.h"
#include "countwell/tallyloom-core/core/Saturating.h"
#include "countwell/tallyloom-core/core/TimeSupport.h"
#include "countwell/tallyloom-core/sources/AntigravityCopy.h"
#include "countwell/tallyloom-core/store/IngestTx.h"
#include "countwell/tallyloom-core/store/UsageStore.h"

namespace fs = std::filesystem;

namespace tallyloom::LiveCapture {
namespace {

constexpr int64_t kMinimumMinutes = 5;
constexpr int64_t kMsPerMinute = 60000;

std::optional<int64_t> parseSigned(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    // Parse with the sign so that the most negative value fits.
    std::string signedText = negative ? "-" + std::string(text) : std::string(text);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
    if (ec != std::errc() || end != signedText.data() + signedText.size()) return std::nullopt;
    return value;
}

std::string decimal(int64_t value) {
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    return std::string(buffer, end);
}

Result<std::vector<LimitSnapshot>> runExchange(std::string_view tool, const fs::path& program,
                                               const fs::path& working_dir, int64_t now,
                                               const LiveCaptureOptions& options) {
    if (tool == "codex") return CodexCapture::capture_codex(program, now, options.codex_deadline);
    if (tool == "claude") return ClaudeCapture::capture_claude(program, working_dir, now, options.claude_deadline);
    return AgyCapture::capture_agy(program, working_dir, now, options.agy_deadline);
}

Status storeReadings(UsageStore& store, const std::vector<LimitSnapshot>& readings) {
    auto tx = IngestTx::begin(store);
    if (!tx) return tx.error();
    if (auto inserted = store::insert_limit_snapshots(*tx, readings); !inserted) return inserted.error();
    return tx->commit();
}

std::optional<fs::path> defaultFindProgram(std::string_view tool) {
    return CliFinder::find_tool_cli(tool, ToolEnv::from_process());
}

}  // namespace

int64_t interval_ms(int64_t live_minutes) {
    return Saturating::mul(std::max(live_minutes, kMinimumMinutes), kMsPerMinute);
}

std::optional<fs::path> live_folder(const fs::path& db_path) {
    if (db_path.relative_path().empty()) {
        // No folder to sit beside: our own temporary base, never a folder
        // shared with other users.
        auto base = antigravity::process_temp_base();
        if (!base) return std::nullopt;
        return *base / "live-limits";
    }
    return db_path.parent_path() / "live-limits";
}

std::string throttle_key(std::string_view tool) { return "korvid.live." + std::string(tool) + ".last_ms"; }

int64_t read_throttle(UsageStore& store, std::string_view tool) {
    const std::string key = throttle_key(tool);
    auto row = store.queryRow<std::string>("SELECT value FROM setting WHERE key = ?1", {std::string_view(key)},
                                           [](Statement& stmt) -> Result<std::string> {
                                               if (stmt.isNull(0)) return Error{"null"};
                                               return std::string(stmt.columnText(0));
                                           });
    if (!row || !*row) return 0;
    return parseSigned(**row).value_or(0);
}

bool capture_due(int64_t last, int64_t now, int64_t interval) {
    return last < 1 || now < last || Saturating::sub(now, last) >= interval;
}

std::vector<LiveRow> capture_live_limits(UsageStore& store, const fs::path& db_path,
                                         const std::vector<std::string>& tools, int64_t live_minutes,
                                         const LiveCaptureOptions& options) {
    std::vector<LiveRow> rows;
    if (tools.empty()) return rows;
    const int64_t interval = interval_ms(live_minutes);
    const auto findProgram = options.find_program ? options.find_program : defaultFindProgram;

    for (const std::string& tool : tools) {
        const int64_t last = read_throttle(store, tool);
        const int64_t now = TimeSupport::now_ms();
        LiveRow row;
        row["tool"] = tool;
        row["last_read_ms"] = last >= 1 ? LiveRow(last) : LiveRow(nullptr);

        const std::optional<fs::path> program = findProgram(tool);
        if (!program) {
            row["status"] = "not_installed";
            rows.push_back(std::move(row));
            continue;
        }
        if (!capture_due(last, now, interval)) {
            row["status"] = "waiting";
            row["next_read_ms"] = Saturating::add(last, interval);
            rows.push_back(std::move(row));
            continue;
        }

        std::error_code ignored;
        const std::string key = throttle_key(tool);
        const std::string nowText = decimal(now);
        (void)store.execute(
            "INSERT INTO setting(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
            {std::string_view(key), std::string_view(nowText)});

        // Without a usable temporary base the children run in our own folder.
        const std::optional<fs::path> folder = live_folder(db_path);
        const fs::path workingDir = folder ? *folder / tool : fs::current_path(ignored);
        if (folder) fs::create_directories(workingDir, ignored);

        Result<std::vector<LimitSnapshot>> readings = runExchange(tool, *program, workingDir, now, options);
        std::optional<std::string> failure;
        if (readings) {
            if (auto stored = storeReadings(store, *readings); !stored) failure = stored.error().message;
        } else {
            failure = readings.error().message;
        }
        if (!failure && tool == "codex") {
            // The new readings join their account; a failure here changes nothing stored.
            (void)CodexAttribution::attribute_codex_owners(store);
        }

        row["last_read_ms"] = now;
        if (failure) {
            row["status"] = "error";
            row["message"] = *failure;
        } else {
            row["status"] = "ok";
            row["readings"] = uint64_t(readings->size());
        }
        row["next_read_ms"] = Saturating::add(now, interval);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace tallyloom::LiveCapture
