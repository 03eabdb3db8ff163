#include "countwell/tallyloom-core/sources/ClaudeCodeParser.h"

#include <charconv>

#include "countwell/tallyloom-core/core/JsonAccess.h"
#include "countwell/tallyloom-core/core/Saturating.h"
#include "countwell/tallyloom-core/core/TimeSupport.h"
#include "countwell/tallyloom-core/core/Utf8.h"
#include "countwell/tallyloom-core/ingest/LogLines.h"

namespace tallyloom::claude_code {

namespace {

using simdjson::dom::element;

constexpr size_t kFormatCheckLines = 20;
constexpr uint64_t kMaxWebSearches = 4294967295ULL;

std::optional<std::string_view> asText(const std::optional<element>& value) {
    std::string_view text;
    if (value && value->get_string().get(text) == simdjson::SUCCESS) return text;
    return std::nullopt;
}

std::optional<std::string> owned(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    return std::string(*text);
}

bool isObject(const std::optional<element>& value) { return value && value->is_object(); }

// The members of one log record that the parser reads, found in one pass
// over the record (the first of duplicate members wins, as in a lookup).
struct Record {
    bool hasType = false;
    std::optional<element> type, version, cwd, message, requestId, uuid, timestamp, isApiErrorMessage, entrypoint,
        sessionId, gitBranch, isSidechain, attributionAgent, agentId, quotaLimits;

    explicit Record(simdjson::dom::object object) {
        for (auto field : object) {
            const std::string_view key = field.key;
            std::optional<element>* slot = nullptr;
            switch (key.size()) {
            case 3:
                if (key == "cwd") slot = &cwd;
                break;
            case 4:
                if (key == "type")
                    slot = &type;
                else if (key == "uuid")
                    slot = &uuid;
                break;
            case 7:
                if (key == "version")
                    slot = &version;
                else if (key == "message")
                    slot = &message;
                else if (key == "agentId")
                    slot = &agentId;
                break;
            case 9:
                if (key == "requestId")
                    slot = &requestId;
                else if (key == "timestamp")
                    slot = &timestamp;
                else if (key == "sessionId")
                    slot = &sessionId;
                else if (key == "gitBranch")
                    slot = &gitBranch;
                break;
            case 10:
                if (key == "entrypoint") slot = &entrypoint;
                break;
            case 11:
                if (key == "isSidechain")
                    slot = &isSidechain;
                else if (key == "quotaLimits")
                    slot = &quotaLimits;
                break;
            case 16:
                if (key == "attributionAgent") slot = &attributionAgent;
                break;
            case 17:
                if (key == "isApiErrorMessage") slot = &isApiErrorMessage;
                break;
            default: break;
            }
            if (slot && !*slot) *slot = field.value;
        }
        hasType = type.has_value();
    }
};

bool isTrue(const std::optional<element>& value) {
    bool flag = false;
    return value && value->get_bool().get(flag) == simdjson::SUCCESS && flag;
}

std::optional<element> member(element value, std::string_view key) { return json_member(value, key); }

// Mangles a folder the way the tool names its project folders: every
// character that is not an ASCII letter or digit becomes one "-".
bool mangledEquals(std::string_view folder, std::string_view name) {
    size_t matched = 0;
    for (size_t pos = 0; pos < folder.size();) {
        char32_t cp;
        size_t length = Utf8::decode(folder, pos, cp);
        if (length == 0) {
            length = 1;
            cp = 0xFFFD;
        }
        pos += length;
        const bool alnum = (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
        const char mangled = alnum ? char(cp) : '-';
        if (matched >= name.size()) return false;
        char expected = name[matched++];
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
        if (lower(mangled) != lower(expected)) return false;
    }
    return matched == name.size();
}

std::string_view withoutTrailingSeparators(std::string_view path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
    return path;
}

// The parent folder of `path`, or none at the top.
std::optional<std::string_view> parentOf(std::string_view path) {
    std::string_view trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.remove_suffix(1);
    const size_t cut = trimmed.rfind('/');
    if (cut == std::string_view::npos) {
        if (trimmed.empty()) return std::nullopt;
        return std::string_view();  // a relative path's parent is the empty path
    }
    if (cut == 0) return trimmed.size() > 1 ? std::optional<std::string_view>("/") : std::nullopt;
    std::string_view parent = trimmed.substr(0, cut);
    while (parent.size() > 1 && parent.back() == '/') parent.remove_suffix(1);
    return parent;
}

SidechainAgent sidechainAgent(const std::optional<element>& isSidechain, const std::optional<element>& attribution,
                              const std::optional<element>& agentId) {
    SidechainAgent result;
    if (!isTrue(isSidechain)) return result;
    const std::string_view name = Utf8::trim(asText(attribution).value_or(""));
    result.agent = name.empty() ? std::string("subagent") : std::string(name);
    result.agent_id = owned(asText(agentId));
    return result;
}

struct EventBasis {
    std::string key;
    int64_t ts_ms = 0;
    std::optional<std::string> client;
    std::optional<std::string> projectPath;
    std::optional<std::string> sessionId;
    std::optional<std::string> serviceTier;
    std::optional<std::string> inferenceGeo;
    std::optional<std::string> requestId;
    std::optional<std::string> branch;
    SidechainAgent agent;
};

UsageEvent buildEvent(const EventBasis& basis, const ParserContext& context, std::string key, std::string model,
                      UsageCounters counters, uint64_t requestInput, uint32_t webSearch,
                      std::optional<std::string> speed) {
    UsageEvent event;
    event.key = std::move(key);
    event.ts_ms = basis.ts_ms;
    event.tool = Tool::claude_code;
    event.client = basis.client;
    event.model = std::move(model);
    event.project_path = basis.projectPath;
    event.session_id = basis.sessionId;
    event.input = counters.input;
    event.cache_read = counters.cache_read;
    event.cache_write = counters.cache_write;
    event.cache_write_1h = std::min(counters.cache_write_1h, counters.cache_write);
    event.output = counters.output;
    event.reasoning = std::min(counters.reasoning, counters.output);
    event.request_input = requestInput;
    event.web_search = webSearch;
    event.speed = std::move(speed);
    event.service_tier = basis.serviceTier;
    event.inference_geo = basis.inferenceGeo;
    event.accuracy = Accuracy::exact;
    event.source = context.source;
    event.request_id = basis.requestId;
    event.branch = basis.branch;
    event.agent = basis.agent.agent;
    event.thread_id = basis.agent.agent_id;
    return event;
}

class SessionParser {
public:
    SessionParser(const std::filesystem::path& path, const nlohmann::json& state, const ParserContext& context)
        : m_context(context), m_folderName(project_folder_name(path)) {
        if (auto version = json_str(state, "max_version")) {
            m_maxVersion = *version;
            m_maxVersionNumbers = version_numbers(*version);
        }
        m_rootCwd = json_str(state, "root_cwd");
    }

    void line(const LogItem& item) {
        ++m_lines;
        if (!item.valid) {
            m_out.warn("invalid JSON at byte " + std::to_string(item.start_offset));
            return;
        }
        simdjson::dom::object object;
        if (item.value.get_object().get(object) != simdjson::SUCCESS) return;
        const Record record(object);
        if (record.hasType) m_typedLines = true;

        if (auto version = asText(record.version)) noteVersion(*version);
        if (!m_rootCwd) {
            if (auto cwd = asText(record.cwd); cwd && !cwd->empty()) m_rootCwd = infer_root_cwd(*cwd, m_folderName);
        }
        std::optional<std::string_view> projectOverride;
        if (m_context.fixed_client && *m_context.fixed_client == "cowork")
            projectOverride = "Cowork";
        else if (m_rootCwd)
            projectOverride = *m_rootCwd;

        const std::optional<std::string_view> type = asText(record.type);
        const std::optional<int64_t> ts = [&]() -> std::optional<int64_t> {
            if (auto text = asText(record.timestamp)) return TimeSupport::parse_timestamp_ms(*text);
            return std::nullopt;
        }();

        if (type == "assistant" && isObject(record.message)) {
            usageEvents(record, ts, projectOverride);
            toolCalls(record, ts, projectOverride);
        }
        if (type == "user" && isObject(record.message)) toolResults(record);
        if (record.quotaLimits && ts) limitReading(*record.quotaLimits, *ts);
    }

    bool full() const { return m_out.rowItems() >= ParserOutput::kBatchItemLimit; }

    ParserOutput finish(uint64_t endOffset) {
        if (m_lines >= kFormatCheckLines && !m_typedLines)
            m_out.warn("unrecognised format: no line has a `type` field");
        m_out.new_state = nlohmann::json::object();
        m_out.new_state["max_version"] = m_maxVersion ? nlohmann::json(*m_maxVersion) : nlohmann::json();
        m_out.new_state["root_cwd"] = m_rootCwd ? nlohmann::json(*m_rootCwd) : nlohmann::json();
        m_out.end_offset = endOffset;
        return std::move(m_out);
    }

private:
    void noteVersion(std::string_view version) {
        std::vector<uint64_t> numbers = version_numbers(version);
        if (!m_maxVersion || m_maxVersionNumbers < numbers) {
            m_maxVersion = std::string(version);
            m_maxVersionNumbers = std::move(numbers);
        }
    }

    std::optional<std::string> projectPath(const Record& record, std::optional<std::string_view> projectOverride) {
        if (projectOverride) return std::string(*projectOverride);
        return owned(asText(record.cwd));
    }

    void usageEvents(const Record& record, std::optional<int64_t> ts, std::optional<std::string_view> projectOverride) {
        const element message = *record.message;
        const std::optional<element> usage = member(message, "usage");
        if (!isObject(usage)) return;
        const std::string_view model = json_str(message, "model").value_or("unknown");
        if (model == "<synthetic>" || isTrue(record.isApiErrorMessage)) return;

        std::string key;
        if (auto id = json_str(message, "id"))
            key = "cc:" + std::string(*id);
        else if (auto requestId = asText(record.requestId))
            key = "ccr:" + std::string(*requestId);
        else if (auto uuid = asText(record.uuid))
            key = "ccu:" + std::string(*uuid);
        else
            return;
        if (!ts) return;

        UsageCounters counters = usage_counters(*usage);
        uint64_t requestSize = counters.requestSize();

        m_advisors.clear();
        simdjson::dom::array iterations;
        if (auto it = member(*usage, "iterations"); it && it->get_array().get(iterations) == simdjson::SUCCESS) {
            UsageCounters sums;
            uint64_t largest = 0;
            for (element step : iterations) {
                if (!step.is_object()) continue;
                const UsageCounters c = usage_counters(step);
                const uint64_t r = c.requestSize();
                if (json_str(step, "type") == "advisor_message") {
                    const std::string_view advisorModel = json_str(step, "model").value_or("unknown");
                    AdvisorGroup* group = nullptr;
                    for (AdvisorGroup& g : m_advisors)
                        if (g.model == advisorModel) group = &g;
                    if (!group) {
                        m_advisors.push_back(AdvisorGroup{std::string(advisorModel), {}, 0});
                        group = &m_advisors.back();
                    }
                    group->counters.add(c);
                    group->largest_request = std::max(group->largest_request, r);
                } else {
                    sums.add(c, false);
                    largest = std::max(largest, r);
                }
            }
            counters.input = std::max(counters.input, sums.input);
            counters.cache_read = std::max(counters.cache_read, sums.cache_read);
            counters.cache_write = std::max(counters.cache_write, sums.cache_write);
            counters.cache_write_1h = std::max(counters.cache_write_1h, sums.cache_write_1h);
            counters.output = std::max(counters.output, sums.output);
            if (largest != 0) requestSize = largest;
        }

        uint64_t webSearches = 0;
        if (auto serverTools = member(*usage, "server_tool_use"))
            webSearches = json_u64(*serverTools, "web_search_requests");
        if (webSearches > kMaxWebSearches) return;

        EventBasis basis;
        basis.ts_ms = *ts;
        basis.client = m_context.fixed_client ? m_context.fixed_client : owned(asText(record.entrypoint));
        basis.projectPath = projectPath(record, projectOverride);
        basis.sessionId = owned(asText(record.sessionId));
        basis.serviceTier = owned(json_str(*usage, "service_tier"));
        basis.inferenceGeo = owned(json_str(*usage, "inference_geo"));
        basis.requestId = owned(asText(record.requestId));
        if (auto branch = asText(record.gitBranch)) {
            const std::string_view trimmed = Utf8::trim(*branch);
            if (!trimmed.empty()) basis.branch = std::string(trimmed);
        }
        basis.agent = sidechain_agent_of(record);

        m_out.events.push_back(buildEvent(basis, m_context, key, std::string(model), counters, requestSize,
                                          uint32_t(webSearches), owned(json_str(*usage, "speed"))));
        for (const AdvisorGroup& group : m_advisors)
            m_out.events.push_back(buildEvent(basis, m_context, key + ":" + group.model, group.model, group.counters,
                                              group.largest_request, 0, std::nullopt));
    }

    static SidechainAgent sidechain_agent_of(const Record& record) {
        return sidechainAgent(record.isSidechain, record.attributionAgent, record.agentId);
    }

    void toolCalls(const Record& record, std::optional<int64_t> ts, std::optional<std::string_view> projectOverride) {
        if (!ts) return;
        simdjson::dom::array content;
        auto items = member(*record.message, "content");
        if (!items || items->get_array().get(content) != simdjson::SUCCESS) return;
        std::optional<std::string> agent;
        std::optional<std::string> session;
        std::optional<std::string> project;
        bool prepared = false;
        for (element item : content) {
            const auto type = json_str(item, "type");
            if (type != "tool_use" && type != "server_tool_use") continue;
            const auto id = json_str(item, "id");
            const auto name = json_str(item, "name");
            if (!id || !name) continue;
            const std::string_view trimmedName = Utf8::trim(*name);
            if (trimmedName.empty()) continue;
            if (!prepared) {
                agent = sidechain_agent_of(record).agent;
                session = owned(asText(record.sessionId));
                project = projectPath(record, projectOverride);
                prepared = true;
            }
            ToolCall call;
            call.key = "cct:" + std::string(*id);
            call.ts_ms = *ts;
            call.tool = Tool::claude_code;
            call.session_id = session;
            call.project_path = project;
            call.agent = agent;
            call.name = std::string(trimmedName);
            m_out.tool_calls.push_back(std::move(call));
        }
    }

    void toolResults(const Record& record) {
        simdjson::dom::array content;
        auto items = member(*record.message, "content");
        if (!items || items->get_array().get(content) != simdjson::SUCCESS) return;
        for (element item : content)
            if (auto update = parse_claude_tool_result(item)) m_out.tool_results.push_back(std::move(*update));
    }

    void limitReading(element quota, int64_t ts) {
        LimitSnapshot reading;
        reading.ts_ms = ts;
        reading.provider = Provider::anthropic;
        reading.tool = Tool::claude_code;
        reading.limit_id = "";
        reading.window = std::string(json_str(quota, "rateLimitType").value_or("unknown"));
        const auto status = json_str(quota, "status");
        if (status == "rejected") reading.used_pct = 100.0;
        reading.resets_at = json_i64(quota, "resetsAt");
        reading.status = owned(status);
        reading.source = m_context.source;
        reading.accuracy = Accuracy::exact;
        m_out.limits.push_back(std::move(reading));
    }

    const ParserContext& m_context;
    const std::optional<std::string> m_folderName;
    std::optional<std::string> m_maxVersion;
    std::vector<uint64_t> m_maxVersionNumbers;
    std::optional<std::string> m_rootCwd;
    std::vector<AdvisorGroup> m_advisors;
    ParserOutput m_out;
    size_t m_lines = 0;
    bool m_typedLines = false;
};

}  // namespace

void UsageCounters::add(const UsageCounters& other, bool withReasoning) {
    input = Saturating::add(input, other.input);
    cache_read = Saturating::add(cache_read, other.cache_read);
    cache_write = Saturating::add(cache_write, other.cache_write);
    cache_write_1h = Saturating::add(cache_write_1h, other.cache_write_1h);
    output = Saturating::add(output, other.output);
    if (withReasoning) reasoning = Saturating::add(reasoning, other.reasoning);
}

uint64_t UsageCounters::requestSize() const { return Saturating::add(Saturating::add(input, cache_read), cache_write); }

UsageCounters usage_counters(element usage) {
    UsageCounters c;
    c.input = json_u64(usage, "input_tokens");
    c.cache_read = json_u64(usage, "cache_read_input_tokens");
    c.cache_write = json_u64(usage, "cache_creation_input_tokens");
    if (auto creation = member(usage, "cache_creation"))
        c.cache_write_1h = json_u64(*creation, "ephemeral_1h_input_tokens");
    c.output = json_u64(usage, "output_tokens");
    if (auto details = member(usage, "output_tokens_details")) c.reasoning = json_u64(*details, "thinking_tokens");
    return c;
}

SidechainAgent sidechain_agent(element record) {
    return sidechainAgent(member(record, "isSidechain"), member(record, "attributionAgent"), member(record, "agentId"));
}

std::vector<uint64_t> version_numbers(std::string_view version) {
    std::vector<uint64_t> numbers;
    size_t pos = 0;
    while (pos < version.size()) {
        while (pos < version.size() && (version[pos] < '0' || version[pos] > '9')) ++pos;
        const size_t begin = pos;
        while (pos < version.size() && version[pos] >= '0' && version[pos] <= '9') ++pos;
        if (pos == begin) continue;
        uint64_t value = 0;
        auto [end, ec] = std::from_chars(version.data() + begin, version.data() + pos, value);
        if (ec == std::errc() && end == version.data() + pos) numbers.push_back(value);
    }
    return numbers;
}

std::optional<std::string> project_folder_name(const std::filesystem::path& path) {
    std::vector<std::string> components;
    for (const auto& part : path) components.push_back(Utf8::lossy(part.native()));
    for (size_t i = components.size(); i-- > 0;) {
        const std::string& c = components[i];
        if (c.size() == 8) {
            bool match = true;
            for (size_t k = 0; k < 8; ++k) {
                char ch = c[k];
                if (ch >= 'A' && ch <= 'Z') ch = char(ch + 32);
                if (ch != "projects"[k]) match = false;
            }
            if (match) {
                if (i + 1 >= components.size()) return std::nullopt;
                return components[i + 1];
            }
        }
    }
    return std::nullopt;
}

std::string infer_root_cwd(std::string_view cwd, const std::optional<std::string>& folderName) {
    if (!folderName) return std::string(cwd);
    std::optional<std::string_view> folder = cwd;
    while (folder) {
        const std::string_view trimmed = withoutTrailingSeparators(*folder);
        if (mangledEquals(trimmed, *folderName)) return std::string(trimmed);
        folder = parentOf(*folder);
    }
    return std::string(cwd);
}

std::optional<ToolResultUpdate> parse_claude_tool_result(element item) {
    if (json_str(item, "type") != "tool_result") return std::nullopt;
    auto id = json_str(item, "tool_use_id");
    if (!id) return std::nullopt;
    return ToolResultUpdate{"cct:" + std::string(*id), json_is_true(item, "is_error")};
}

Result<ParserOutput> parse(const std::filesystem::path& path, uint64_t start, const nlohmann::json& state,
                           const ParserContext& context) {
    auto lines = open_log_lines(path, start);
    if (!lines) return lines.error();
    SessionParser parser(path, state, context);
    LogItem item;
    while ((*lines)->next(item)) {
        parser.line(item);
        if (parser.full()) break;
    }
    auto end = (*lines)->finish();
    if (!end) return end.error();
    return parser.finish(*end);
}

}  // namespace tallyloom::claude_code
