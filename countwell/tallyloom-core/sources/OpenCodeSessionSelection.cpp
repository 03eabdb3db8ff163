#include "countwell/tallyloom-core/sources/OpenCodeSessionSelection.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "countwell/tallyloom-core/sources/OpenCodeSessionReader.h"
#include "countwell/tallyloom-core/sources/ToolDatabase.h"

namespace tallyloom::opencode {

namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr std::array<uint64_t, 3> kFirstCountedVersion = {1, 3, 16};

struct SessionCounts {
    int64_t parts = 0;
    int64_t messages = 0;
    int64_t newestMessage = 0;
};

std::string fingerprint(const SessionCounts& counts) {
    return std::to_string(counts.parts) + ":" + std::to_string(counts.messages) + ":" +
           std::to_string(counts.newestMessage);
}

// The first three pieces of a version text split at ".", "-" and "+".
std::optional<std::array<uint64_t, 3>> versionNumbers(std::string_view version) {
    std::array<uint64_t, 3> numbers{};
    size_t found = 0;
    size_t start = 0;
    while (found < numbers.size()) {
        size_t end = version.find_first_of(".-+", start);
        std::string_view piece = version.substr(start, end == std::string_view::npos ? end : end - start);
        if (piece.empty()) return std::nullopt;
        auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), numbers[found]);
        if (ec != std::errc() || ptr != piece.data() + piece.size()) return std::nullopt;
        ++found;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (found < numbers.size()) return std::nullopt;
    return numbers;
}

Status readSessions(ToolDatabase& db, SessionMap& sessions) {
    auto stmt = db.prepare("SELECT id, parent_id, directory, version, time_created FROM session");
    if (!stmt) return stmt.error();
    while (true) {
        auto stepped = stmt->step();
        if (!stepped) return stepped.error();
        if (!*stepped) return {};
        auto id = stmt->requireText(0);
        if (!id) return id.error();
        auto parent = stmt->optionalText(1);
        if (!parent) return parent.error();
        auto directory = stmt->optionalText(2);
        if (!directory) return directory.error();
        auto version = stmt->optionalText(3);
        if (!version) return version.error();
        auto created = stmt->optionalInt64(4);
        if (!created) return created.error();

        SessionInfo info;
        if (*parent && !(*parent)->empty()) info.parent_id = std::move(*parent);
        info.directory = normalize_directory(std::move(*directory));
        info.time_created = created->value_or(0);
        info.counted = session_counts(*version ? std::optional<std::string_view>(**version) : std::nullopt, *created);
        sessions.insert_or_assign(std::move(*id), std::move(info));
    }
}

// Fills `counts` from one aggregate query: session_id, count(*)[, max(time_created)].
Status readCounts(ToolDatabase& db, const char* sql, bool messages, std::map<std::string, SessionCounts>& counts) {
    auto stmt = db.prepare(sql);
    if (!stmt) return stmt.error();
    while (true) {
        auto stepped = stmt->step();
        if (!stepped) return stepped.error();
        if (!*stepped) return {};
        // A part or message without session belongs to no session we track.
        auto id = stmt->optionalText(0);
        if (!id) return id.error();
        if (!*id) continue;
        auto count = stmt->requireInt64(1);
        if (!count) return count.error();
        SessionCounts& entry = counts[**id];
        if (!messages) {
            entry.parts = *count;
            continue;
        }
        entry.messages = *count;
        auto newest = stmt->optionalInt64(2);
        if (!newest) return newest.error();
        entry.newestMessage = newest->value_or(0);
    }
}

const nlohmann::json* oldFingerprints(const nlohmann::json& state) {
    if (!state.is_object()) return nullptr;
    auto it = state.find("sessions");
    if (it == state.end() || !it->is_object()) return nullptr;
    return &*it;
}

}  // namespace

bool session_counts(std::optional<std::string_view> version, std::optional<int64_t> timeCreated) {
    if (version) {
        if (auto numbers = versionNumbers(*version)) return *numbers >= kFirstCountedVersion;
    }
    return timeCreated && *timeCreated >= kCountedSinceMs;
}

std::optional<std::string> normalize_directory(std::optional<std::string> directory) {
    if (!directory || directory->empty()) return std::nullopt;
    std::string& text = *directory;
    const bool drivePath = text.size() >= 3 &&
                           ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z')) &&
                           text[1] == ':' && text[2] == '/';
    const bool networkPath = text.rfind("//", 0) == 0;
    if (drivePath || networkPath) std::replace(text.begin(), text.end(), '/', '\\');
    return directory;
}

Result<ParserOutput> select_sessions(const std::filesystem::path& path, const nlohmann::json& state) {
    auto opened = ToolDatabase::openReadOnly(path);
    if (!opened) return opened.error();
    ToolDatabase& db = *opened;
    db.setBusyTimeout(kBusyTimeoutMs);
    if (auto begun = db.executeBatch("PRAGMA query_only = ON; BEGIN"); !begun) return begun.error();

    ParserOutput output;
    output.new_state = state;
    output.end_offset = 0;

    for (std::string_view table : {"session", "message", "part"}) {
        auto present = db.hasTable(table);
        if (!present || !*present) {
            output.warn("not an OpenCode database");
            return output;
        }
    }

    SessionMap sessions;
    if (auto listed = readSessions(db, sessions); !listed) return listed.error();
    const auto uncounted =
        std::count_if(sessions.begin(), sessions.end(), [](const auto& s) { return !s.second.counted; });
    if (uncounted > 0) output.warn(std::to_string(uncounted) + " sessions from OpenCode before 1.3.16 are not counted");

    std::map<std::string, SessionCounts> counts;
    if (auto parts = readCounts(db, "SELECT session_id, count(*) FROM part GROUP BY session_id", false, counts); !parts)
        return parts.error();
    if (auto messages = readCounts(
            db, "SELECT session_id, count(*), max(time_created) FROM message GROUP BY session_id", true, counts);
        !messages)
        return messages.error();

    const nlohmann::json* old = oldFingerprints(state);
    nlohmann::json fingerprints = nlohmann::json::object();
    std::vector<std::pair<int64_t, std::string>> selected;
    for (const auto& [id, entry] : counts) {
        std::string print = fingerprint(entry);
        auto session = sessions.find(id);
        if (session != sessions.end() && session->second.counted) {
            bool same = false;
            if (old) {
                auto it = old->find(id);
                same = it != old->end() && it->is_string() && it->get_ref<const std::string&>() == print;
            }
            if (!same) selected.emplace_back(session->second.time_created, id);
        }
        fingerprints[id] = std::move(print);
    }
    std::sort(selected.begin(), selected.end());

    for (const auto& [created, id] : selected) {
        const size_t eventsBefore = output.events.size();
        const size_t callsBefore = output.tool_calls.size();
        SessionReadStatus status = read_session(db, sessions, id, output);
        if (status.fault == SessionReadStatus::Fault::database) return Error{status.message};
        if (status.fault == SessionReadStatus::Fault::unreadableRow) {
            // Drop what this session gave so far and keep its old fingerprint,
            // so that it is offered again rather than marked as read.
            output.events.resize(eventsBefore);
            output.tool_calls.resize(callsBefore);
            output.warn("session " + id + ": " + status.message);
            if (old && old->contains(id))
                fingerprints[id] = old->at(id);
            else
                fingerprints.erase(id);
        }
    }

    if (auto committed = db.executeBatch("COMMIT"); !committed) return committed.error();
    output.new_state = nlohmann::json{{"sessions", std::move(fingerprints)}};
    return output;
}

}  // namespace tallyloom::opencode
