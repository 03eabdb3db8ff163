#include "countwell/tallyloom-core/capture/ClaudeCapture.h"

#include <algorithm>
#include <system_error>

#include "countwell/tallyloom-core/capture/CliFinder.h"
#include "countwell/tallyloom-core/capture/LiveChild.h"
#include "countwell/tallyloom-core/capture/ReplyReader.h"
#include "countwell/tallyloom-core/core/JsonAccess.h"
#include "countwell/tallyloom-core/core/TimeSupport.h"
#include "countwell/tallyloom-core/sources/ToolRoots.h"

namespace tallyloom::ClaudeCapture {
namespace {

constexpr std::string_view kWindows[] = {"five_hour", "seven_day", "seven_day_opus", "seven_day_sonnet"};

// The control response to our request, or none for any other message.
const nlohmann::json* matchingResponse(const nlohmann::json& message) {
    if (!message.is_object() || json_str(message, "type") != "control_response") return nullptr;
    const auto it = message.find("response");
    if (it == message.end() || !it->is_object() || json_str(*it, "request_id") != kRequestId) return nullptr;
    return &*it;
}

}  // namespace

std::vector<std::string> claude_arguments() {
    return {"-p",        "--input-format",      "stream-json", "--output-format",           "stream-json",
            "--verbose", "--strict-mcp-config", "--settings",  "{\"disableAllHooks\":true}"};
}

std::vector<std::pair<std::string, std::string>> claude_added_env(const ToolEnv& env) {
    std::vector<std::pair<std::string, std::string>> added{{"DISABLE_TELEMETRY", "1"},
                                                           {"DISABLE_ERROR_REPORTING", "1"},
                                                           {"DISABLE_FEEDBACK_COMMAND", "1"},
                                                           {"CLAUDE_CODE_DISABLE_FEEDBACK_SURVEY", "1"},
                                                           {"DISABLE_AUTOUPDATER", "1"}};
    if (env.claude_config_dir) {
        for (const auto& dir : ToolRoots::claude_config_dirs(env)) {
            std::error_code ec;
            if (std::filesystem::is_directory(dir, ec)) {
                added.emplace_back("CLAUDE_CONFIG_DIR", dir.string());
                break;
            }
        }
    }
    return added;
}

Result<std::vector<LimitSnapshot>> parse_claude_usage_response(const nlohmann::json& usage, int64_t now) {
    if (!usage.is_object()) return Error{std::string(kNoPlanLimits)};
    const auto available = usage.find("rate_limits_available");
    if (available == usage.end() || !available->is_boolean() || !available->get<bool>())
        return Error{std::string(kNoPlanLimits)};
    const auto limits = usage.find("rate_limits");
    if (limits == usage.end() || !limits->is_object()) return Error{std::string(kThrottled)};
    const std::optional<std::string> plan = json_str(usage, "subscription_type");

    std::vector<LimitSnapshot> readings;
    for (std::string_view name : kWindows) {
        const auto window = limits->find(name);
        if (window == limits->end() || !window->is_object()) continue;
        const std::optional<double> utilization = json_f64(*window, "utilization");
        if (!utilization) continue;
        LimitSnapshot reading;
        reading.ts_ms = now;
        reading.provider = Provider::anthropic;
        reading.tool = Tool::claude_code;
        reading.window = std::string(name);
        reading.used_pct = std::clamp(*utilization, 0.0, 100.0);
        if (auto text = json_str(*window, "resets_at"))
            if (auto ms = TimeSupport::parse_timestamp_ms(*text)) reading.resets_at = *ms / 1000;
        reading.plan = plan;
        reading.source = "claude_code_usage";
        reading.accuracy = Accuracy::captured;
        readings.push_back(std::move(reading));
    }
    if (readings.empty()) return Error{std::string(kNoPlanLimits)};
    return readings;
}

Result<std::vector<LimitSnapshot>> capture_claude(const std::filesystem::path& program,
                                                  const std::filesystem::path& working_dir, int64_t now,
                                                  std::chrono::milliseconds reply_deadline) {
    LiveChildCommand command;
    command.program = program;
    command.arguments = claude_arguments();
    command.working_dir = working_dir;
    command.path_env = CliFinder::child_path_env(program);
    command.added_env = claude_added_env(ToolEnv::from_process());
    command.input_pipe = true;
    auto started = LiveChild::start(command);
    if (!started) return Error{"cannot start claude: " + started.error().message};
    LiveChild& child = **started;
    if (child.input_fd() < 0) return Error{"no stdin"};
    if (child.output_fd() < 0) return Error{"no stdout"};
    ReplyReader reader(child.output_fd());

    auto finish = [&](Result<std::vector<LimitSnapshot>> result) {
        child.close_input();
        child.kill_group();
        return result;
    };
    if (auto written = child.write_input(kRequestLine); !written)
        return finish(Error{"claude closed its input: " + written.error().message});

    const auto deadline = LiveChild::Clock::now() + reply_deadline;
    while (true) {
        std::optional<nlohmann::ordered_json> message = reader.next(deadline);
        if (!message) return finish(Error{"claude did not answer in time"});
        const nlohmann::json plain(*message);
        const nlohmann::json* response = matchingResponse(plain);
        if (!response) continue;
        if (json_str(*response, "subtype") == "error")
            return finish(Error{json_str(*response, "error").value_or("claude returned an error")});
        const auto inner = response->find("response");
        return finish(parse_claude_usage_response(inner == response->end() ? nlohmann::json() : *inner, now));
    }
}

}  // namespace tallyloom::ClaudeCapture
