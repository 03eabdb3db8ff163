#pragma once

// countwell's standard output: one compact JSON object per line, members in
// insertion order, "schema_version" and "type" first.

#include "countwell/tallyloom-core/sources/SourceDiscovery.h"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tallyloom::OutputLine {

using Json = nlohmann::ordered_json;

inline constexpr int64_t kSchemaVersion = 1;
inline constexpr std::string_view kBridgeVersion = "0.1.0";

// An object holding only the two common members.
Json line_of_type(std::string_view type);

Json error_line(std::string_view message);
Json version_line(std::string_view core_rev);
// The programs found for "claude", "codex" and "antigravity", in that order.
Json cli_line(const std::array<std::optional<std::string>, 3>& found);

// The seven rows of "sources": id, found, files.
Json source_rows_json(const std::vector<SourceRow>& rows);

// The compact text of one line, with its line feed. Ill-formed UTF-8 in a
// text is written as U+FFFD; non-finite doubles are written as null.
std::string format_line(const Json& value);

// Writes one line to standard output under the process-wide output lock and
// flushes it. A failed write is ignored: the caller goes on.
void emit_line(const Json& value);

// The same, to another descriptor (tests).
void emit_line_to(int fd, const Json& value);

}  // namespace tallyloom::OutputLine
