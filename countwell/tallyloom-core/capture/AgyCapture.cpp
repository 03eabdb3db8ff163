#include "countwell/tallyloom-core/capture/AgyCapture.h"

#include <algorithm>
#include <cmath>

#include "countwell/tallyloom-core/capture/CliFinder.h"
#include "countwell/tallyloom-core/capture/LiveChild.h"
#include "countwell/tallyloom-core/core/JsonAccess.h"
#include "countwell/tallyloom-core/core/TimeSupport.h"
#include "countwell/tallyloom-core/core/Utf8.h"

namespace tallyloom::AgyCapture {
namespace {

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Lower case, with every white-space character replaced by "_".
std::string groupLimitId(std::string_view name) {
    const std::string lower = Utf8::lowercase(name);
    std::string out;
    char32_t cp;
    for (size_t i = 0; i < lower.size();) {
        size_t length = Utf8::decode(lower, i, cp);
        if (length == 0) length = 1;  // names come from parsed JSON, so this is not expected
        const std::string_view ch(lower.data() + i, length);
        if (Utf8::trim(ch).empty())
            out += '_';
        else
            out += ch;
        i += length;
    }
    return out;
}

std::string limitIdOf(const nlohmann::json& group, const nlohmann::json& bucket) {
    if (auto id = json_str(bucket, "id")) {
        const size_t dash = id->find('-');
        if (dash != std::string::npos && dash > 0) return Utf8::lowercase(std::string_view(*id).substr(0, dash));
    }
    return groupLimitId(json_str(group, "name").value_or("antigravity"));
}

}  // namespace

std::vector<std::string> agy_arguments() {
    return {"-p", "/usage", "--output-format", "json", "--print-timeout", "30s"};
}

std::optional<nlohmann::json> find_document(std::string_view output) {
    const std::string text = Utf8::lossy(output);
    std::optional<nlohmann::json> document;
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = Utf8::trim(line);
        if (line.empty() || line.front() != '{') continue;
        auto value = nlohmann::json::parse(line, nullptr, false);
        if (!value.is_discarded() && value.is_object()) document = std::move(value);
    }
    return document;
}

std::optional<std::string> window_of(std::string_view bucket_window) {
    const std::string lower = Utf8::lowercase(bucket_window);
    if (lower == "five_hour" || lower == "5h") return "five_hour";
    if (lower == "seven_day" || lower == "weekly" || lower == "7d") return "seven_day";
    if (lower == "daily" || lower == "1d") return "one_day";
    return std::nullopt;
}

Result<std::vector<LimitSnapshot>> parse_agy_output(std::string_view output, int64_t now) {
    const std::optional<nlohmann::json> document = find_document(output);
    if (!document) return Error{std::string(kNotSignedIn)};
    if (auto status = json_str(*document, "status"); status && !equalsIgnoringAsciiCase(*status, "success"))
        return Error{"agy reported " + *status};

    std::vector<LimitSnapshot> readings;
    const nlohmann::json::json_pointer groupsAt("/command/data/groups");
    const nlohmann::json* groups = document->contains(groupsAt) ? &document->at(groupsAt) : nullptr;
    if (groups && groups->is_array()) {
        for (const auto& group : *groups) {
            if (!group.is_object()) continue;
            const auto buckets = group.find("buckets");
            if (buckets == group.end() || !buckets->is_array()) continue;
            for (const auto& bucket : *buckets) {
                const auto windowText = json_str(bucket, "window");
                if (!windowText) continue;
                const auto window = window_of(*windowText);
                if (!window) continue;
                const auto fraction = json_f64(bucket, "remaining_fraction");
                if (!fraction || !std::isfinite(*fraction)) continue;
                const double remaining = std::clamp(*fraction, 0.0, 1.0);

                LimitSnapshot reading;
                reading.ts_ms = now;
                reading.provider = Provider::google;
                reading.tool = Tool::antigravity;
                reading.limit_id = limitIdOf(group, bucket);
                reading.window = *window;
                reading.used_pct = std::round((1.0 - remaining) * 10000.0) / 100.0;
                if (auto reset = json_str(bucket, "reset_time"))
                    if (auto ms = TimeSupport::parse_timestamp_ms(*reset)) reading.resets_at = *ms / 1000;
                reading.source = "antigravity_cli_usage";
                reading.accuracy = Accuracy::captured;
                readings.push_back(std::move(reading));
            }
        }
    }
    if (readings.empty()) return Error{std::string(kNotSignedIn)};
    return readings;
}

Result<std::vector<LimitSnapshot>> capture_agy(const std::filesystem::path& program,
                                               const std::filesystem::path& working_dir, int64_t now,
                                               std::chrono::milliseconds output_deadline) {
    LiveChildCommand command;
    command.program = program;
    command.arguments = agy_arguments();
    command.working_dir = working_dir;
    command.path_env = CliFinder::child_path_env(program);
    command.added_env = {{"AGY_CLI_DISABLE_AUTO_UPDATE", "true"}};
    auto started = LiveChild::start(command);
    if (!started) return Error{"cannot start agy: " + started.error().message};
    LiveChild& child = **started;
    if (child.output_fd() < 0) return Error{"no stdout"};

    const auto deadline = LiveChild::Clock::now() + output_deadline;
    LiveChildSupport::CappedOutput output = LiveChildSupport::read_capped(child.output_fd(), kMaxOutputBytes, deadline);
    child.kill_group();
    if (!output.ended) return Error{"agy did not answer in time"};
    return parse_agy_output(output.bytes, now);
}

}  // namespace tallyloom::AgyCapture
