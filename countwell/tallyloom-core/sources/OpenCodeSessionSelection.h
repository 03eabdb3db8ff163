#pragma once

// Decides which sessions of an OpenCode database need reading. Every session
// gets a fingerprint from its row counts; only sessions whose fingerprint
// differs from the one remembered in the checkpoint state are read again.

#include <filesystem>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "countwell/tallyloom-core/core/Result.h"
#include "countwell/tallyloom-core/ingest/ParserOutput.h"

namespace tallyloom::opencode {

// Whether a session's records count: its version is at least 1.3.16, or,
// without a readable version, it was created at or after kCountedSinceMs.
bool session_counts(std::optional<std::string_view> version, std::optional<int64_t> timeCreated);

// A session directory as stored: the empty text is none; drive paths
// ("C:/...") and network paths ("//...") get backslashes.
std::optional<std::string> normalize_directory(std::optional<std::string> directory);

// Reads the changed sessions of the database at `path`. `state` is the
// checkpoint state ({"sessions": {id: fingerprint}}) or null. A session whose
// rows cannot be read is skipped with a warning and keeps its old
// fingerprint; a fault of the whole database is returned as an error.
Result<ParserOutput> select_sessions(const std::filesystem::path& path, const nlohmann::json& state);

}  // namespace tallyloom::opencode
