#include "countwell/tallyloom-core/sources/ClaudeSideFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "countwell/tallyloom-core/core/JsonAccess.h"
#include "countwell/tallyloom-core/core/TimeSupport.h"
#include "countwell/tallyloom-core/ingest/LogLines.h"

namespace tallyloom::claude_side_files {

namespace {

constexpr std::string_view kAuditSource = "cowork_audit";
constexpr std::string_view kHistorySource = "claude_plan_history";

// Utilization as a percentage: fractions up to 1.5 are scaled, larger values
// are taken as percentages already.
double percentOf(double utilization) { return utilization > 1.5 ? utilization : utilization * 100.0; }

LimitSnapshot auditReading(int64_t ts, std::string window) {
    LimitSnapshot reading;
    reading.ts_ms = ts;
    reading.provider = Provider::anthropic;
    reading.tool = Tool::claude_code;
    reading.limit_id = "";
    reading.window = std::move(window);
    reading.source = std::string(kAuditSource);
    reading.accuracy = Accuracy::exact;
    return reading;
}

std::string historyWindow(std::string_view code) {
    if (code == "fh") return "five_hour";
    if (code == "sd") return "seven_day";
    return std::string(code);
}

}  // namespace

size_t read_audit_line(simdjson::dom::element line, ParserOutput& output) {
    if (json_str(line, "type") != std::string_view("rate_limit_event")) return 0;
    const auto info = json_member(line, "rate_limit_info");
    if (!info) return 0;
    auto timeText = json_str(line, "timestamp");
    if (!timeText) timeText = json_str(line, "_audit_timestamp");
    if (!timeText) return 0;
    const auto ts = TimeSupport::parse_timestamp_ms(*timeText);
    if (!ts) return 0;

    const auto status = json_str(*info, "status");
    const auto rateLimitType = json_str(*info, "rateLimitType");

    size_t added = 0;
    simdjson::dom::object windows;
    if (auto member = json_member(*info, "unifiedWindows");
        member && member->get_object().get(windows) == simdjson::SUCCESS) {
        for (auto [name, window] : windows) {
            const auto utilization = json_f64(window, "utilization");
            if (!utilization) continue;
            LimitSnapshot reading = auditReading(*ts, std::string(name));
            reading.used_pct = percentOf(*utilization);
            reading.resets_at = json_i64(window, "resetsAt");
            output.limits.push_back(std::move(reading));
            ++added;
        }
    }
    if (added > 0) {
        if (status && rateLimitType) {
            for (auto it = output.limits.rbegin(); it != output.limits.rend(); ++it) {
                if (it->ts_ms == *ts && it->window == *rateLimitType) {
                    it->status = std::string(*status);
                    break;
                }
            }
        }
        return added;
    }

    if (!rateLimitType) return 0;
    LimitSnapshot reading = auditReading(*ts, std::string(*rateLimitType));
    if (auto utilization = json_f64(*info, "utilization"))
        reading.used_pct = percentOf(*utilization);
    else if (status == std::string_view("rejected"))
        reading.used_pct = 100.0;
    reading.resets_at = json_i64(*info, "resetsAt");
    if (status) reading.status = std::string(*status);
    output.limits.push_back(std::move(reading));
    return 1;
}

Result<ParserOutput> read_audit_log(const std::filesystem::path& path, uint64_t start) {
    auto lines = open_log_lines(path, start);
    if (!lines) return lines.error();
    ParserOutput output;
    LogItem item;
    while ((*lines)->next(item)) {
        if (!item.valid) {
            output.warn("invalid JSON at byte " + std::to_string(item.start_offset));
            continue;
        }
        if (read_audit_line(item.value, output) > 0 && output.countedItems() >= ParserOutput::kBatchItemLimit) break;
    }
    auto end = (*lines)->finish();
    if (!end) return end.error();
    output.end_offset = *end;
    return output;
}

void read_plan_history_bytes(std::string_view bytes, int64_t nowMs, ParserOutput& output) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (bytes.substr(0, bom.size()) == bom) bytes.remove_prefix(bom.size());

    simdjson::dom::parser parser;
    simdjson::dom::element document;
    if (parser.parse(simdjson::padded_string(bytes)).get(document) != simdjson::SUCCESS) {
        output.warn("invalid JSON document");
        return;
    }

    const auto version = json_i64(document, "version");
    if (version != 1 && version != 2)
        output.warn("unknown plan-usage-history version " +
                    (version ? "Some(" + std::to_string(*version) + ")" : std::string("None")) +
                    "; parsing best-effort");

    simdjson::dom::array samples;
    const auto samplesMember = json_member(document, "samples");
    if (!samplesMember || samplesMember->get_array().get(samples) != simdjson::SUCCESS) {
        output.warn("unrecognised format: no `samples` array");
        return;
    }

    for (simdjson::dom::element sample : samples) {
        const auto t = json_i64(sample, "t");
        simdjson::dom::object used;
        const auto usedMember = json_member(sample, "u");
        if (!t || !usedMember || usedMember->get_object().get(used) != simdjson::SUCCESS) continue;
        if (*t < 0 || *t > nowMs) {
            output.warn("sample at " + std::to_string(*t) + " skipped: time before 1970 or ahead of the clock");
            continue;
        }
        std::optional<std::string> account;
        if (auto org = json_str(sample, "org")) account = std::string(*org);
        for (auto [code, value] : used) {
            double percent = 0;
            if (value.is_number()) {
                if (value.is_double())
                    percent = double(value);
                else if (value.is_int64())
                    percent = double(int64_t(value));
                else
                    percent = double(uint64_t(value));
            } else {
                continue;
            }
            LimitSnapshot reading;
            reading.ts_ms = *t;
            reading.provider = Provider::anthropic;
            reading.tool = Tool::claude_desktop;
            reading.account = account;
            reading.limit_id = "";
            reading.window = historyWindow(code);
            reading.used_pct = percent;
            reading.source = std::string(kHistorySource);
            reading.accuracy = Accuracy::exact;
            output.limits.push_back(std::move(reading));
        }
    }
}

Result<ParserOutput> read_plan_history(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{path.string() + ": " + std::strerror(errno)};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Error{path.string() + ": read error"};
    ParserOutput output;
    output.end_offset = bytes.size();
    read_plan_history_bytes(bytes, TimeSupport::now_ms(), output);
    return output;
}

}  // namespace tallyloom::claude_side_files
