#include "countwell/tallyloom-core/capture/CodexCapture.h"

#include "countwell/tallyloom-core/capture/CliFinder.h"
#include "countwell/tallyloom-core/core/JsonAccess.h"
#include "countwell/tallyloom-core/core/LimitWindow.h"
#include "countwell/tallyloom-core/core/ShortHash.h"

namespace tallyloom::CodexCapture {
namespace {

using OrderedJson = nlohmann::ordered_json;

std::string lineOf(const OrderedJson& message) { return message.dump() + "\n"; }

bool isReplyTo(const OrderedJson& message, int64_t id) {
    if (!message.is_object()) return false;
    const auto it = message.find("id");
    if (it == message.end()) return false;
    if (it->is_number_unsigned()) return id >= 0 && it->get<uint64_t>() == uint64_t(id);
    if (it->is_number_integer()) return it->get<int64_t>() == id;
    return false;  // 1.0 is not the integer 1
}

}  // namespace

std::vector<std::string> codex_arguments() { return {"-c", "analytics.enabled=false", "app-server"}; }

std::string initialize_line() {
    OrderedJson info;
    info["name"] = "tallyloom";
    info["title"] = "Tallyloom";
    info["version"] = "0.1.0";
    OrderedJson message;
    message["id"] = 0;
    message["method"] = "initialize";
    message["params"] = OrderedJson{{"clientInfo", info}};
    return lineOf(message);
}

std::string initialized_line() {
    OrderedJson message;
    message["method"] = "initialized";
    message["params"] = OrderedJson::object();
    return lineOf(message);
}

std::string rate_limits_line() {
    OrderedJson message;
    message["id"] = 1;
    message["method"] = "account/rateLimits/read";
    return lineOf(message);
}

Result<OrderedJson> read_codex_rpc_reply(ReplyReader::Clock::time_point deadline, ReplyReader& reader, int64_t id) {
    while (true) {
        if (ReplyReader::Clock::now() >= deadline) return Error{std::string(kNoAnswer)};
        std::optional<OrderedJson> message = reader.next(deadline);
        if (!message) return Error{std::string(kNoAnswer)};
        if (!isReplyTo(*message, id)) continue;
        if (const auto error = message->find("error"); error != message->end()) {
            std::string text = "codex returned an error";
            if (error->is_object())
                if (auto inner = json_str(nlohmann::json(*error), "message")) text = *inner;
            if (text.find("authentication required") != std::string::npos ||
                text.find("401 Unauthorized") != std::string::npos)
                return Error{std::string(kNotSignedIn)};
            return Error{std::move(text)};
        }
        const auto result = message->find("result");
        return result == message->end() ? OrderedJson() : *result;
    }
}

Result<std::vector<LimitSnapshot>> parse_codex_rate_limits(const OrderedJson& result, int64_t now) {
    struct Entry {
        std::optional<std::string> name;
        nlohmann::json value;
    };
    std::vector<Entry> entries;
    std::optional<std::string> account;
    if (result.is_object()) {
        if (auto id = json_str(nlohmann::json(result), "accountId"); id && !id->empty()) account = short_hash(*id);
        const auto byId = result.find("rateLimitsByLimitId");
        if (byId != result.end() && byId->is_object() && !byId->empty()) {
            for (const auto& [name, value] : byId->items()) entries.push_back({name, nlohmann::json(value)});
        } else if (const auto single = result.find("rateLimits"); single != result.end()) {
            entries.push_back({std::nullopt, nlohmann::json(*single)});
        }
    }

    std::vector<LimitSnapshot> readings;
    for (const Entry& entry : entries) {
        if (!entry.value.is_object()) continue;
        std::string limitId;
        if (auto id = json_str(entry.value, "limitId"); id && !id->empty())
            limitId = *id;
        else
            limitId = entry.name.value_or("codex");
        const std::optional<std::string> plan = json_str(entry.value, "planType");
        std::optional<std::string> status;
        if (auto reached = json_str(entry.value, "rateLimitReachedType")) status = "reached:" + *reached;

        for (std::string_view side : {"primary", "secondary"}) {
            const auto window = entry.value.find(side);
            if (window == entry.value.end() || !window->is_object()) continue;
            const std::optional<int64_t> minutes = json_i64(*window, "windowDurationMins");
            if (!minutes) continue;
            const std::optional<std::string> windowId = LimitWindow::window_id(*minutes);
            if (!windowId) continue;
            LimitSnapshot reading;
            reading.ts_ms = now;
            reading.provider = Provider::openai;
            reading.tool = Tool::codex;
            reading.account = account;
            reading.limit_id = limitId;
            reading.window = *windowId;
            reading.used_pct = json_f64(*window, "usedPercent");
            reading.resets_at = json_i64(*window, "resetsAt");
            reading.status = status;
            reading.plan = plan;
            reading.source = "codex_app_server";
            reading.accuracy = Accuracy::captured;
            readings.push_back(std::move(reading));
        }
    }
    if (readings.empty()) return Error{std::string(kNotSignedIn)};
    return readings;
}

Result<std::vector<LimitSnapshot>> capture_codex(const std::filesystem::path& program, int64_t now,
                                                 std::chrono::milliseconds reply_deadline) {
    LiveChildCommand command;
    command.program = program;
    command.arguments = codex_arguments();
    command.path_env = CliFinder::child_path_env(program);
    command.input_pipe = true;
    auto started = LiveChild::start(command);
    if (!started) return Error{"cannot start codex: " + started.error().message};
    LiveChild& child = **started;
    if (child.input_fd() < 0) return Error{"no stdin"};
    if (child.output_fd() < 0) return Error{"no stdout"};
    ReplyReader reader(child.output_fd());
    const auto deadline = LiveChild::Clock::now() + reply_deadline;

    auto exchange = [&]() -> Result<OrderedJson> {
        auto send = [&](const std::string& line) -> Status {
            if (auto written = child.write_input(line); !written)
                return Error{"codex closed its input: " + written.error().message};
            return {};
        };
        if (auto sent = send(initialize_line()); !sent) return sent.error();
        if (auto init = read_codex_rpc_reply(deadline, reader, 0); !init) return init.error();
        if (auto sent = send(initialized_line()); !sent) return sent.error();
        if (auto sent = send(rate_limits_line()); !sent) return sent.error();
        return read_codex_rpc_reply(deadline, reader, 1);
    };
    Result<OrderedJson> result = exchange();
    child.kill_group();
    child.close_input();
    if (!result) return result.error();
    return parse_codex_rate_limits(*result, now);
}

}  // namespace tallyloom::CodexCapture
