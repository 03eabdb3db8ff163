#include "countwell/tallyloom-core/sources/OpenCodeSessionReader.h"

#include <sqlite3.h>

#include <array>
#include <cmath>

#include "countwell/tallyloom-core/core/Saturating.h"
#include "countwell/tallyloom-core/core/Utf8.h"
#include "countwell/tallyloom-core/sources/ToolDatabase.h"

namespace tallyloom::opencode {

namespace {

constexpr const char* kPartQuery =
    "SELECT p.id, p.time_created, m.time_created, json_extract(p.data, '$.type'),"
    " json_extract(p.data, '$.tokens.input'), json_extract(p.data, '$.tokens.output'),"
    " json_extract(p.data, '$.tokens.reasoning'), json_extract(p.data, '$.tokens.cache.read'),"
    " json_extract(p.data, '$.tokens.cache.write'), json_extract(p.data, '$.tool'),"
    " json_extract(p.data, '$.state.status'), json_extract(p.data, '$.state.time.start'),"
    " json_extract(m.data, '$.providerID'), json_extract(m.data, '$.modelID'), json_extract(m.data, '$.agent'),"
    " json_extract(m.data, '$.summary'), json_extract(m.data, '$.time.created'),"
    " row_number() OVER (PARTITION BY p.message_id, json_extract(p.data, '$.type') ORDER BY p.time_created, p.id),"
    " json_extract(p.data, '$.callID')"
    " FROM part p JOIN message m ON m.id = p.message_id"
    " WHERE p.session_id = ?1 AND json_extract(p.data, '$.type') IN ('step-finish', 'tool')"
    " ORDER BY p.time_created, p.id";

constexpr int kRootWalkLimit = 64;
constexpr double kMaxCount = 1000000000000.0;

// One row of the part query, each column read with its expected type.
struct PartRow {
    std::string id;
    std::optional<int64_t> partCreated;
    std::optional<int64_t> messageCreatedColumn;
    std::optional<std::string> type;
    std::array<std::optional<double>, 5> tokens;  // input, output, reasoning, cache read, cache write
    std::optional<std::string> toolName;
    std::optional<std::string> status;
    std::optional<int64_t> toolStart;
    std::optional<std::string> providerId;
    std::optional<std::string> modelId;
    std::optional<std::string> agent;
    std::optional<int64_t> summary;
    std::optional<int64_t> messageCreated;
    int64_t position = 0;
    std::optional<std::string> callId;
};

// A number column: integers are taken as doubles, NULL is none, text and
// blobs are a type error.
Result<std::optional<double>> optionalNumber(const Statement& stmt, int column) {
    switch (stmt.columnType(column)) {
    case SQLITE_NULL: return std::optional<double>();
    case SQLITE_INTEGER: return std::optional<double>(double(stmt.columnInt64(column)));
    case SQLITE_FLOAT: return std::optional<double>(stmt.columnDouble(column));
    default: return stmt.optionalInt64(column).error();  // the column's type error
    }
}

Result<PartRow> readRow(const Statement& stmt) {
    PartRow row;
    std::optional<Error> failure;
    auto take = [&failure](auto& target, auto result) {
        if (failure) return;
        if (!result)
            failure = result.error();
        else
            target = std::move(result).value();
    };
    take(row.id, stmt.requireText(0));
    take(row.partCreated, stmt.optionalInt64(1));
    take(row.messageCreatedColumn, stmt.optionalInt64(2));
    take(row.type, stmt.optionalText(3));
    for (size_t i = 0; i < row.tokens.size(); ++i) take(row.tokens[i], optionalNumber(stmt, int(4 + i)));
    take(row.toolName, stmt.optionalText(9));
    take(row.status, stmt.optionalText(10));
    take(row.toolStart, stmt.optionalInt64(11));
    take(row.providerId, stmt.optionalText(12));
    take(row.modelId, stmt.optionalText(13));
    take(row.agent, stmt.optionalText(14));
    take(row.summary, stmt.optionalInt64(15));
    take(row.messageCreated, stmt.optionalInt64(16));
    take(row.position, stmt.requireInt64(17));
    take(row.callId, stmt.optionalText(18));
    if (failure) return *failure;
    return row;
}

bool nonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

// A token count: absent counts 0; it must be a whole number in 0...10^12.
std::optional<uint64_t> plausibleCount(const std::optional<double>& value) {
    if (!value) return 0;
    double v = *value;
    if (!std::isfinite(v) || v < 0.0 || v > kMaxCount || std::floor(v) != v) return std::nullopt;
    return uint64_t(v);
}

struct SessionContext {
    std::string rootId;
    bool isChild = false;
    std::optional<std::string> projectPath;
};

SessionContext contextOf(const SessionMap& sessions, std::string_view sessionId) {
    SessionContext context;
    std::string current(sessionId);
    for (int step = 0; step < kRootWalkLimit; ++step) {
        auto it = sessions.find(current);
        if (it == sessions.end() || !it->second.parent_id) break;
        if (sessions.find(*it->second.parent_id) == sessions.end()) break;
        current = *it->second.parent_id;
    }
    context.isChild = current != sessionId;
    auto own = sessions.find(sessionId);
    if (own != sessions.end() && own->second.directory)
        context.projectPath = own->second.directory;
    else if (auto root = sessions.find(current); root != sessions.end() && root->second.directory)
        context.projectPath = root->second.directory;
    context.rootId = std::move(current);
    return context;
}

std::optional<std::string> agentOf(const SessionContext& context, const PartRow& row) {
    if (context.isChild) return nonEmpty(row.agent) ? *row.agent : std::string("subagent");
    if ((row.summary && *row.summary != 0) || row.agent == std::string_view("compaction")) return "compact";
    return std::nullopt;
}

void appendToolCall(const SessionContext& context, const PartRow& row, ParserOutput& output) {
    if (!nonEmpty(row.toolName)) return;
    int64_t ts = row.toolStart.value_or(row.partCreated.value_or(0));
    ToolCall call;
    call.key = nonEmpty(row.callId) ? "oct:" + *row.callId + ":" + std::to_string(ts) : "oct:" + row.id;
    call.ts_ms = ts;
    call.tool = Tool::opencode;
    call.session_id = context.rootId;
    call.project_path = context.projectPath;
    call.agent = agentOf(context, row);
    call.name = *row.toolName;
    if (row.status == std::string_view("error"))
        call.failed = true;
    else if (row.status == std::string_view("completed"))
        call.failed = false;
    output.tool_calls.push_back(std::move(call));
}

void appendEvent(const SessionContext& context, std::string_view sessionId, const PartRow& row, ParserOutput& output) {
    std::array<uint64_t, 5> counts{};
    for (size_t i = 0; i < counts.size(); ++i) {
        auto count = plausibleCount(row.tokens[i]);
        if (!count) {
            output.warn("step " + row.id + ": implausible token count");
            return;
        }
        counts[i] = *count;
    }
    const auto [input, rawOutput, reasoning, cacheRead, cacheWrite] = counts;
    const uint64_t output_ = rawOutput + reasoning;  // both at most 10^12
    const uint64_t requestInput = Saturating::add(Saturating::add(input, cacheRead), cacheWrite);
    if (requestInput == 0 && output_ == 0) return;
    if (row.messageCreated && *row.messageCreated < kCountedSinceMs) return;

    const std::string provider = nonEmpty(row.providerId) ? *row.providerId : std::string("unknown");

    UsageEvent event;
    if (row.messageCreated) {
        event.key = "oc:" + std::to_string(*row.messageCreated) + ":" + provider + ":" + row.modelId.value_or("") +
                    ":" + std::to_string(row.position) + ":" + std::to_string(input) + ":" + std::to_string(output_) +
                    ":" + std::to_string(reasoning) + ":" + std::to_string(cacheRead) + ":" +
                    std::to_string(cacheWrite);
    } else {
        event.key = "oc:" + row.id;
    }
    event.ts_ms =
        row.messageCreated ? *row.messageCreated : row.messageCreatedColumn.value_or(row.partCreated.value_or(0));
    event.tool = Tool::opencode;
    event.client = provider;
    std::string model = row.modelId ? normalize_model(*row.modelId) : std::string();
    event.model = model.empty() ? std::string("unknown") : std::move(model);
    event.project_path = context.projectPath;
    event.session_id = context.rootId;
    event.input = input;
    event.cache_read = cacheRead;
    event.cache_write = cacheWrite;
    event.cache_write_1h = 0;
    event.output = output_;
    event.reasoning = reasoning;
    event.request_input = requestInput;
    event.web_search = 0;
    event.accuracy = Accuracy::exact;
    event.source = "opencode_db";
    event.agent = agentOf(context, row);
    if (context.isChild) event.thread_id = std::string(sessionId);
    output.events.push_back(std::move(event));
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `text` is one or more non-empty digit groups separated by ":".
bool isVersionSuffix(std::string_view text) {
    if (text.empty()) return false;
    bool groupHasDigit = false;
    for (char c : text) {
        if (isAsciiDigit(c)) {
            groupHasDigit = true;
        } else if (c == ':' && groupHasDigit) {
            groupHasDigit = false;
        } else {
            return false;
        }
    }
    return groupHasDigit;
}

}  // namespace

SessionReadStatus read_session(ToolDatabase& db, const SessionMap& sessions, std::string_view sessionId,
                               ParserOutput& output) {
    using Fault = SessionReadStatus::Fault;
    const SessionContext context = contextOf(sessions, sessionId);

    auto stmt = db.prepare(kPartQuery);
    if (!stmt) return {Fault::database, stmt.error().message};
    stmt->bind(1, sessionId);
    while (true) {
        auto stepped = stmt->step();
        if (!stepped) {
            // The statement compiled, so a plain SQL error here comes from one
            // row's values (a data column that is not JSON); corruption, I/O,
            // locks and memory are faults of the database.
            const bool rowFault = (sqlite3_errcode(db.handle()) & 0xff) == SQLITE_ERROR;
            return {rowFault ? Fault::unreadableRow : Fault::database, stepped.error().message};
        }
        if (!*stepped) break;
        auto row = readRow(*stmt);
        if (!row) return {Fault::unreadableRow, row.error().message};
        if (row->type == std::string_view("tool"))
            appendToolCall(context, *row, output);
        else if (row->type == std::string_view("step-finish"))
            appendEvent(context, sessionId, *row, output);
    }
    return {};
}

std::string normalize_model(std::string_view model) {
    std::string_view text = Utf8::trim(model);
    if (size_t slash = text.rfind('/'); slash != std::string_view::npos) text = text.substr(slash + 1);
    for (std::string_view suffix : {std::string_view(":thinking"), std::string_view(":beta")})
        if (text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix)
            text.remove_suffix(suffix.size());

    static constexpr std::string_view kVendors[] = {"anthropic.", "openai.", "meta.",     "amazon.",
                                                    "mistral.",   "cohere.", "deepseek.", "qwen."};
    auto vendorPrefix = [](std::string_view candidate) -> size_t {
        for (std::string_view vendor : kVendors)
            if (startsWith(candidate, vendor)) return vendor.size();
        return 0;
    };

    std::string_view afterPrefixes;
    bool vendorFound = false;
    if (size_t vendor = vendorPrefix(text); vendor > 0) {
        afterPrefixes = text.substr(vendor);
        vendorFound = true;
    } else if (size_t dot = text.find('.'); dot != std::string_view::npos && dot <= 8) {
        std::string_view region = text.substr(0, dot);
        bool isRegion = true;
        for (char c : region)
            if (!((c >= 'a' && c <= 'z') || c == '-')) isRegion = false;
        if (isRegion) {
            std::string_view rest = text.substr(dot + 1);
            if (size_t regionVendor = vendorPrefix(rest); regionVendor > 0) {
                afterPrefixes = rest.substr(regionVendor);
                vendorFound = true;
            }
        }
    }
    if (vendorFound) {
        text = afterPrefixes;
        if (size_t cut = text.rfind("-v"); cut != std::string_view::npos && isVersionSuffix(text.substr(cut + 2)))
            text = text.substr(0, cut);
    }

    std::string result(text);
    if (size_t at = result.find('@'); at != std::string::npos) {
        std::string_view tail = std::string_view(result).substr(at + 1);
        bool dateStamp = tail.size() == 8;
        for (char c : tail)
            if (!isAsciiDigit(c)) dateStamp = false;
        if (dateStamp)
            result[at] = '-';
        else
            result.resize(at);
    }

    std::string lowered = result.substr(0, 7);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (lowered == "claude-") {
        for (size_t i = 1; i + 1 < result.size(); ++i)
            if (result[i] == '.' && isAsciiDigit(result[i - 1]) && isAsciiDigit(result[i + 1])) result[i] = '-';
    }
    return result;
}

}  // namespace tallyloom::opencode
