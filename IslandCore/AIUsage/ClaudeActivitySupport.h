#pragma once

// Reading Claude Code's session logs: one JSON line into an event, the
// internet date-times the lines carry, the project name of a working
// directory, and elapsed times as the wings show them.
//
// Only the keys that matter are read: "type" ("user", "assistant",
// "system"), "isSidechain", "timestamp", "cwd", "subtype" and "durationMs"
// of "turn_duration" lines, "isMeta", and the "content" of a user line's
// "message" (a text, or parts of which "text" and "tool_result" count).

#include "IslandCore/AIUsage/ClaudeEvent.h"
#include "IslandCore/Foundation/Date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ClaudeActivitySupport {

// The event one log line (without its line feed) stands for; none for
// anything else. A line without a usable timestamp happened `now`.
std::optional<ClaudeEvent> event(std::string_view line, Date now);

// An internet date-time ("2025-03-01T09:00:00.250Z",
// "2025-03-01T09:00:00+01:00"): date, "T", time with or without a fraction
// of a second, and "Z" or an offset. None for anything else.
std::optional<Date> date(std::string_view text);

// The last component of a path ("/work/app/" → "app", "/" → "/"); none for
// an empty path.
std::optional<std::string> project(std::string_view path);

// Whole seconds of an elapsed time: negative counts as 0, truncated toward
// zero, at most 10^15 (not a number counts as 0).
int64_t wholeSeconds(double seconds);

// "7 s" up to 59 s, "12:05" up to an hour, "25:03:07" from there on.
std::string formatElapsed(double seconds);

}  // namespace ClaudeActivitySupport
