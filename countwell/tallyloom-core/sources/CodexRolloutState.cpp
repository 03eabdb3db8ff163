#include "countwell/tallyloom-core/sources/CodexRolloutState.h"

#include <array>
#include <limits>

#include "countwell/tallyloom-core/core/Saturating.h"
#include "countwell/tallyloom-core/core/Utf8.h"

namespace tallyloom::codex_rollout {

namespace {

using Json = nlohmann::json;

// Member readers: false when the value has a kind the member does not accept.
bool readText(const Json& value, std::optional<std::string>& out) {
    if (value.is_null()) {
        out.reset();
        return true;
    }
    if (!value.is_string()) return false;
    out = value.get<std::string>();
    return true;
}

bool readInteger(const Json& value, std::optional<int64_t>& out) {
    if (value.is_null()) {
        out.reset();
        return true;
    }
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        out = value.get<int64_t>();
        return true;
    }
    if (value.is_number_unsigned()) {
        uint64_t v = value.get<uint64_t>();
        if (v > uint64_t(std::numeric_limits<int64_t>::max())) return false;
        out = int64_t(v);
        return true;
    }
    return false;
}

bool readBool(const Json& value, bool& out) {
    if (!value.is_boolean()) return false;
    out = value.get<bool>();
    return true;
}

// Reads an object by member name or an array by position; `fields` are the
// member readers in declaration order.
template <size_t N, typename Reader>
bool readRecord(const Json& value, const std::array<const char*, N>& names, Reader&& readField) {
    if (value.is_object()) {
        for (size_t i = 0; i < N; ++i) {
            auto it = value.find(names[i]);
            if (it != value.end() && !readField(i, *it)) return false;
        }
        return true;
    }
    if (value.is_array()) {
        if (value.size() > N) return false;
        for (size_t i = 0; i < value.size(); ++i)
            if (!readField(i, value[i])) return false;
        return true;
    }
    return false;
}

constexpr std::array<const char*, 7> kThreadNames = {"cwd",    "originator", "branch",     "agent",
                                                     "parent", "root",       "forked_from"};

std::array<std::optional<std::string>*, 7> threadFields(Thread& t) {
    return {&t.cwd, &t.originator, &t.branch, &t.agent, &t.parent, &t.root, &t.forked_from};
}

bool readThread(const Json& value, Thread& thread) {
    auto fields = threadFields(thread);
    return readRecord(value, kThreadNames, [&](size_t i, const Json& v) { return readText(v, *fields[i]); });
}

bool readThreads(const Json& value, std::map<std::string, Thread>& threads) {
    if (!value.is_object()) return false;
    threads.clear();
    for (auto it = value.begin(); it != value.end(); ++it) {
        Thread thread;
        if (!readThread(it.value(), thread)) return false;
        threads[it.key()] = std::move(thread);
    }
    return true;
}

constexpr std::array<const char*, 14> kStateNames = {
    "own",    "owner",     "threads",   "model", "last_total", "last_line_ms", "legacy",
    "marked", "unsourced", "replaying", "vouch", "started_ms", "vouch_reset",  "asked"};

nlohmann::ordered_json textJson(const std::optional<std::string>& text) {
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json integerJson(const std::optional<int64_t>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

const Thread kEmptyThread;

}  // namespace

State State::from_json(const nlohmann::json& value) {
    State state;
    bool ok = readRecord(value, kStateNames, [&state](size_t i, const Json& v) {
        switch (i) {
        case 0: return readText(v, state.own);
        case 1: return readText(v, state.owner);
        case 2: return readThreads(v, state.threads);
        case 3: return readText(v, state.model);
        case 4: return readText(v, state.last_total);
        case 5: return readInteger(v, state.last_line_ms);
        case 6: return readText(v, state.legacy);
        case 7: return readBool(v, state.marked);
        case 8: return readText(v, state.unsourced);
        case 9: return readBool(v, state.replaying);
        case 10: return readText(v, state.vouch);
        case 11: return readInteger(v, state.started_ms);
        case 12: return readInteger(v, state.vouch_reset);
        case 13: return readBool(v, state.asked);
        }
        return false;
    });
    return ok ? state : State{};
}

nlohmann::ordered_json State::to_json() const {
    nlohmann::ordered_json threadsJson = nlohmann::ordered_json::object();
    for (const auto& [id, thread] : threads) {
        nlohmann::ordered_json t = nlohmann::ordered_json::object();
        Thread copy = thread;
        auto fields = threadFields(copy);
        for (size_t i = 0; i < kThreadNames.size(); ++i) t[kThreadNames[i]] = textJson(*fields[i]);
        threadsJson[id] = std::move(t);
    }
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["own"] = textJson(own);
    out["owner"] = textJson(owner);
    out["threads"] = std::move(threadsJson);
    out["model"] = textJson(model);
    out["last_total"] = textJson(last_total);
    out["last_line_ms"] = integerJson(last_line_ms);
    out["legacy"] = textJson(legacy);
    out["marked"] = marked;
    out["unsourced"] = textJson(unsourced);
    out["replaying"] = replaying;
    out["vouch"] = textJson(vouch);
    out["started_ms"] = integerJson(started_ms);
    out["vouch_reset"] = integerJson(vouch_reset);
    out["asked"] = asked;
    return out;
}

std::string State::own_id(const std::filesystem::path& path) const {
    if (own) return *own;
    if (auto fromName = name_session_id(path)) return *fromName;
    return {};
}

std::string State::current_id(const std::filesystem::path& path) const { return owner ? *owner : own_id(path); }

bool State::thread_differs(const std::filesystem::path& path) const { return owner && *owner != own_id(path); }

void State::adopt_thread(std::string_view id, const std::filesystem::path& path) {
    if (id == own_id(path) || threads.find(std::string(id)) != threads.end()) {
        owner = std::string(id);
        marked = true;
    }
}

std::string State::key_thread(std::string_view id) const {
    std::string x(id);
    if (marked) return x;
    for (int step = 0; step < kForkChainSteps; ++step) {
        auto it = threads.find(x);
        if (it == threads.end() || !it->second.forked_from || *it->second.forked_from == x) break;
        x = *it->second.forked_from;
    }
    return x;
}

std::optional<std::string> State::creator_for(int64_t ts, bool windowFound) const {
    if (!vouch) return std::nullopt;
    if (windowFound) return vouch;
    if (started_ms && Saturating::sub(ts, *started_ms) <= kVouchWindowMs) return vouch;
    return std::nullopt;
}

ThreadContext State::context(const std::filesystem::path& path) const {
    ThreadContext ctx;
    ctx.key_id = current_id(path);
    auto ownIt = threads.find(own_id(path));
    auto curIt = threads.find(ctx.key_id);
    const Thread& ownThread = ownIt == threads.end() ? kEmptyThread : ownIt->second;
    const Thread& cur = curIt == threads.end() ? kEmptyThread : curIt->second;

    if (!cur.agent)
        ctx.session_id = ctx.key_id;
    else if (cur.root && *cur.root != ctx.key_id)
        ctx.session_id = *cur.root;
    else if (cur.parent)
        ctx.session_id = *cur.parent;
    else
        ctx.session_id = ctx.key_id;

    ctx.agent = cur.agent;
    ctx.cwd = cur.cwd ? cur.cwd : ownThread.cwd;
    ctx.branch = cur.branch ? cur.branch : ownThread.branch;
    ctx.originator = cur.originator ? cur.originator : ownThread.originator;
    return ctx;
}

std::optional<std::string> file_label(const std::filesystem::path& path) {
    std::string name = path.filename().string();
    if (Utf8::lossy(name) != name) return std::nullopt;  // not valid UTF-8
    auto dropSuffix = [&name](std::string_view suffix) {
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            name.resize(name.size() - suffix.size());
    };
    dropSuffix(".zst");
    dropSuffix(".jsonl");
    return name;
}

std::optional<std::string> name_session_id(const std::filesystem::path& path) {
    constexpr size_t kIdStart = 28;  // the 29th byte
    constexpr size_t kMinIdLength = 32;
    auto label = file_label(path);
    if (!label || label->rfind("rollout-", 0) != 0 || label->size() < kIdStart + 1) return std::nullopt;
    if ((static_cast<unsigned char>((*label)[kIdStart]) & 0xC0) == 0x80) return std::nullopt;
    std::string id = label->substr(kIdStart);
    if (id.size() < kMinIdLength) return std::nullopt;
    return id;
}

}  // namespace tallyloom::codex_rollout
