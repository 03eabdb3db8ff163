#pragma once

// Reads one OpenCode session out of its database: step-finish parts become
// usage events, tool parts become tool calls. Each row is attributed to its
// root session, project folder and sub-agent.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "countwell/tallyloom-core/ingest/ParserOutput.h"

namespace tallyloom {

class ToolDatabase;

namespace opencode {

// Messages created before this (2026-04-04 00:00:00 UTC) come from versions
// whose step records are not counted.
inline constexpr int64_t kCountedSinceMs = 1775260800000LL;

struct SessionInfo {
    std::optional<std::string> parent_id;  // never empty
    std::optional<std::string> directory;  // never empty; normalised
    int64_t time_created = 0;
    bool counted = false;
};

using SessionMap = std::map<std::string, SessionInfo, std::less<>>;

// Why a session could not be read. A row whose column holds a value of the
// wrong type, or whose data is not JSON, spoils only its session; any other
// SQLite error is a fault of the whole database.
struct SessionReadStatus {
    enum class Fault : uint8_t { none, unreadableRow, database };

    Fault fault = Fault::none;
    std::string message;

    bool ok() const { return fault == Fault::none; }
    explicit operator bool() const { return ok(); }
};

// Appends the session's events, tool calls and warnings to `output`. On a
// fault, what was appended before it stays in `output`; the caller decides.
SessionReadStatus read_session(ToolDatabase& db, const SessionMap& sessions, std::string_view sessionId,
                               ParserOutput& output);

// An OpenCode model id ("anthropic/claude-sonnet-4.5",
// "us.anthropic.claude-3-5-sonnet-20241022-v2:0") in price-table form.
std::string normalize_model(std::string_view model);

}  // namespace opencode
}  // namespace tallyloom
