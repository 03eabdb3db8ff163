#include "countwell/tallyloom-core/sources/AntigravityReader.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <system_error>

#include "countwell/tallyloom-core/core/Saturating.h"
#include "countwell/tallyloom-core/core/Utf8.h"
#include "countwell/tallyloom-core/sources/AntigravityCopy.h"
#include "countwell/tallyloom-core/sources/AntigravityProto.h"

namespace tallyloom::antigravity {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kMaxCount = 1000000000000ULL;

struct Step {
    int64_t status = 0;
    bool failed = false;
    std::optional<std::string> callId;
    std::optional<std::string> toolName;
    std::optional<int64_t> time;
};

struct Conversation {
    std::string id;
    std::string client;
    std::optional<std::string> projectPath;
    std::optional<std::string> branch;
    std::optional<int64_t> trajectoryTime;
    std::string sessionId;
    std::optional<std::string> threadId;
    std::optional<std::string> agent;
};

// A blob column (text accepted too): its bytes, or none for NULL; numbers
// are a type error.
Result<std::optional<std::string_view>> blobColumn(const Statement& stmt, int column) {
    switch (stmt.columnType(column)) {
    case SQLITE_NULL: return std::optional<std::string_view>();
    case SQLITE_BLOB:
    case SQLITE_TEXT: return std::optional<std::string_view>(stmt.columnText(column));
    default: return stmt.optionalText(column).error();
    }
}

std::optional<int64_t> parseSigned(std::string_view text) {
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
    int64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<GenerationUsage> generation_usage(std::string_view message) {
    uint64_t fields[6];
    const uint64_t numbers[6] = {2, 3, 4, 5, 9, 10};
    for (int i = 0; i < 6; ++i) {
        fields[i] = find_proto_varint_field(message, numbers[i]).value_or(0);
        if (fields[i] > kMaxCount) return std::nullopt;
    }
    const auto [input, output, cacheWrite, cacheRead, thinking, extra] = fields;
    GenerationUsage usage;
    usage.input = input;
    usage.cache_read = cacheRead;
    usage.cache_write = cacheWrite;
    usage.cache_write_1h = 0;
    usage.output = std::max(output, thinking + extra);
    usage.reasoning = thinking;
    usage.request_size = input + cacheWrite + cacheRead;
    return usage;
}

std::optional<std::string> file_uri_to_path(std::string_view uri) {
    constexpr std::string_view scheme = "file://";
    if (uri.substr(0, scheme.size()) != scheme) return std::nullopt;
    std::string_view rest = uri.substr(scheme.size());
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size()) {
            const int high = hexValue(rest[i + 1]);
            const int low = hexValue(rest[i + 2]);
            if (high >= 0 && low >= 0) {
                path += char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        path += rest[i];
    }
    if (!is_valid_utf8(path)) return std::nullopt;
    if (path.empty() || path.front() != '/') {
        path = "//" + path;
    } else if (path.size() >= 3 && ((path[1] >= 'a' && path[1] <= 'z') || (path[1] >= 'A' && path[1] <= 'Z')) &&
               path[2] == ':') {
        path.erase(0, 1);
        std::replace(path.begin(), path.end(), '/', '\\');
    }
    const size_t kept = path.find_last_not_of("/\\");
    if (kept == std::string::npos) return std::nullopt;
    // A drive root keeps the separator after its colon.
    const size_t keep = path[kept] == ':' && kept + 1 < path.size() ? kept + 2 : kept + 1;
    path.resize(keep);
    return path;
}

std::string client_of(const fs::path& databasePath) {
    std::string name = databasePath.parent_path().parent_path().filename().string();
    if (name.empty()) return "antigravity";
    name = Utf8::lossy(name);
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c == '-') c = '_';
    }
    return name;
}

namespace {

// Steps by index; a later row with the same index replaces an earlier one.
Result<std::map<int64_t, Step>> readSteps(ToolDatabase& db) {
    auto stmt =
        db.prepare("SELECT idx, status, metadata, error_details IS NOT NULL AND length(error_details) > 0 FROM steps");
    if (!stmt) return stmt.error();
    std::map<int64_t, Step> steps;
    while (true) {
        auto stepped = stmt->step();
        if (!stepped) return stepped.error();
        if (!*stepped) return steps;
        auto index = stmt->optionalInt64(0);
        if (!index) return index.error();
        if (!*index) continue;
        auto status = stmt->optionalInt64(1);
        if (!status) return status.error();
        auto metadata = blobColumn(*stmt, 2);
        if (!metadata) return metadata.error();
        auto hasError = stmt->optionalInt64(3);
        if (!hasError) return hasError.error();

        Step step;
        step.status = status->value_or(0);
        step.failed = hasError->value_or(0) != 0 || step.status == 6 || step.status == 7;
        const std::string_view blob = metadata->value_or(std::string_view());
        const std::string_view toolInfo = find_proto_bytes_field(blob, 4).value_or(std::string_view());
        step.toolName = proto_text(toolInfo, 2);
        if (step.toolName) step.callId = proto_text(toolInfo, 1);
        if (auto time = find_proto_bytes_field(blob, 1)) step.time = proto_timestamp_ms(*time);
        steps.insert_or_assign(**index, std::move(step));
    }
}

// Trajectory metadata: project folder, branch and the conversation's time.
Status readTrajectory(ToolDatabase& db, Conversation& conversation) {
    auto present = db.hasTable("trajectory_metadata_blob");
    if (!present) return present.error();
    if (!*present) return {};
    auto stmt = db.prepare("SELECT data FROM trajectory_metadata_blob WHERE id = 'main'");
    if (!stmt) return stmt.error();
    auto stepped = stmt->step();
    if (!stepped) return stepped.error();
    if (!*stepped) return {};
    auto blob = blobColumn(*stmt, 0);
    if (!blob) return blob.error();
    if (!*blob) return {};
    const std::string_view bytes = **blob;
    const auto workspaceInfo = find_proto_bytes_field(bytes, 1);
    std::optional<std::string> workspace;
    if (workspaceInfo) workspace = proto_text(*workspaceInfo, 1);
    if (!workspace) workspace = proto_text(bytes, 7);
    if (workspace) conversation.projectPath = file_uri_to_path(*workspace);
    if (workspaceInfo) conversation.branch = proto_text(*workspaceInfo, 4);
    if (auto time = find_proto_bytes_field(bytes, 2)) conversation.trajectoryTime = proto_timestamp_ms(*time);
    return {};
}

// Parent conversation and agent name from conversation_summaries.db; best effort.
void readSummary(const fs::path& dataRoot, Conversation& conversation) {
    conversation.sessionId = conversation.id;
    const fs::path summaries = dataRoot / "conversation_summaries.db";
    std::error_code error;
    if (dataRoot.empty() || !fs::exists(summaries, error)) return;
    auto copy = open_copy(summaries);
    if (!copy) return;
    auto stmt = copy->db().prepare(
        "SELECT parent_conversation_id, agent_name FROM conversation_summaries WHERE conversation_id = ?1");
    if (!stmt) return;
    stmt->bind(1, std::string_view(conversation.id));
    auto stepped = stmt->step();
    if (!stepped || !*stepped) return;
    auto parent = stmt->optionalText(0);
    auto agent = stmt->optionalText(1);
    if (!parent || !*parent) return;
    const std::string_view parentId = Utf8::trim(**parent);
    if (parentId.empty() || parentId == conversation.id) return;
    conversation.sessionId = std::string(parentId);
    conversation.threadId = conversation.id;
    if (agent && *agent) {
        const std::string_view name = Utf8::trim(**agent);
        if (!name.empty()) conversation.agent = std::string(name);
    }
}

// The time of a generation: the step after its last step index, else that
// step, else the conversation's time.
std::optional<int64_t> generationTime(std::string_view generation, const std::map<int64_t, Step>& steps,
                                      const Conversation& conversation) {
    for (std::string_view entry : proto_bytes_fields(generation, 20)) {
        if (proto_text(entry, 1) != std::string_view("last_step_index")) continue;
        auto value = proto_text(entry, 2);
        auto index = value ? parseSigned(*value) : std::nullopt;
        if (index) {
            if (*index < std::numeric_limits<int64_t>::max()) {
                auto next = steps.find(*index + 1);
                if (next != steps.end() && next->second.time) return next->second.time;
            }
            auto own = steps.find(*index);
            if (own != steps.end() && own->second.time) return own->second.time;
        }
        break;
    }
    return conversation.trajectoryTime;
}

Status readGenerations(ToolDatabase& db, const std::map<int64_t, Step>& steps, const Conversation& conversation,
                       ParserOutput& output) {
    auto stmt = db.prepare("SELECT idx, data FROM gen_metadata ORDER BY idx");
    if (!stmt) return stmt.error();
    while (true) {
        auto stepped = stmt->step();
        if (!stepped) return stepped.error();
        if (!*stepped) return {};
        auto index = stmt->requireInt64(0);
        if (!index) return index.error();
        auto data = blobColumn(*stmt, 1);
        if (!data) return data.error();
        const int64_t n = *index;

        const auto generation = find_proto_bytes_field(data->value_or(std::string_view()), 1);
        if (!generation) continue;
        const auto usageMessage = find_proto_bytes_field(*generation, 4);
        if (!usageMessage) continue;
        const auto usage = generation_usage(*usageMessage);
        if (!usage) {
            output.warn("generation " + std::to_string(n) + ": implausible token count");
            continue;
        }
        if (Saturating::add(Saturating::add(usage->input, usage->cache_read), usage->cache_write) == 0 &&
            usage->output == 0)
            continue;
        auto model = proto_text(*generation, 19);
        if (!model) {
            output.warn("generation " + std::to_string(n) + ": no model id");
            continue;
        }
        const auto time = generationTime(*generation, steps, conversation);
        if (!time) {
            output.warn("generation " + std::to_string(n) + ": no timestamp");
            continue;
        }
        bool plausible = true;
        std::optional<uint64_t> largestRequest;
        for (std::string_view entry : proto_bytes_fields(*generation, 17)) {
            auto request = generation_usage(find_proto_bytes_field(entry, 2).value_or(std::string_view()));
            if (!request) {
                plausible = false;
                break;
            }
            largestRequest = std::max(largestRequest.value_or(0), request->request_size);
        }
        if (!plausible) {
            output.warn("generation " + std::to_string(n) + ": implausible token count");
            continue;
        }

        UsageEvent event;
        event.key = "ag:" + conversation.id + ":" + std::to_string(n);
        event.ts_ms = *time;
        event.tool = Tool::antigravity;
        event.client = conversation.client;
        event.model = std::move(*model);
        event.project_path = conversation.projectPath;
        event.session_id = conversation.sessionId;
        event.thread_id = conversation.threadId;
        event.agent = conversation.agent;
        event.branch = conversation.branch;
        event.input = usage->input;
        event.cache_read = usage->cache_read;
        event.cache_write = usage->cache_write;
        event.cache_write_1h = usage->cache_write_1h;
        event.output = usage->output;
        event.reasoning = usage->reasoning;
        event.request_input = largestRequest.value_or(usage->request_size);
        event.web_search = 0;
        event.accuracy = Accuracy::exact;
        event.source = "antigravity_db";
        output.events.push_back(std::move(event));
    }
}

void appendToolCalls(const std::map<int64_t, Step>& steps, const Conversation& conversation, ParserOutput& output) {
    for (const auto& [index, step] : steps) {
        if (!step.toolName) continue;
        const std::optional<int64_t> time = step.time ? step.time : conversation.trajectoryTime;
        if (!time) continue;
        ToolCall call;
        call.key = step.callId ? "agt:" + conversation.id + ":" + *step.callId
                               : "agt:" + conversation.id + ":s" + std::to_string(index);
        call.ts_ms = *time;
        call.tool = Tool::antigravity;
        call.session_id = conversation.sessionId;
        call.agent = conversation.agent;
        call.project_path = conversation.projectPath;
        call.name = *step.toolName;
        if (step.failed)
            call.failed = true;
        else if (step.status == 3)
            call.failed = false;
        output.tool_calls.push_back(std::move(call));
    }
}

}  // namespace

Result<ParserOutput> read_database(const fs::path& path) {
    Conversation conversation;
    conversation.id = path.has_stem() ? Utf8::lossy(path.stem().string()) : std::string();
    conversation.client = client_of(path);

    auto copy = open_copy(path);
    if (!copy) return copy.error();
    ToolDatabase& db = copy->db();

    ParserOutput output;
    std::error_code sizeError;
    const auto size = fs::file_size(path, sizeError);
    output.end_offset = sizeError ? 0 : uint64_t(size);

    for (std::string_view table : {"gen_metadata", "steps"}) {
        auto present = db.hasTable(table);
        if (!present) return present.error();
        if (!*present) {
            output.warn("not an Antigravity conversation database");
            return output;
        }
    }
    if (auto trajectory = readTrajectory(db, conversation); !trajectory) return trajectory.error();
    readSummary(path.parent_path().parent_path(), conversation);
    auto steps = readSteps(db);
    if (!steps) return steps.error();
    if (auto generations = readGenerations(db, *steps, conversation, output); !generations) return generations.error();
    appendToolCalls(*steps, conversation, output);
    return output;
}

}  // namespace tallyloom::antigravity
