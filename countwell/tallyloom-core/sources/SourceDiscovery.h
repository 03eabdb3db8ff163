#pragma once

// Lists the files of every tool's data folders that the ingest driver reads,
// and the seven "sources" rows of a snapshot. Reads file statuses and folder
// listings only; never opens a file, never writes.

#include "countwell/tallyloom-core/sources/SourceFile.h"
#include "countwell/tallyloom-core/sources/ToolEnv.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace tallyloom {

struct SourceRow {
    SourceId id = SourceId::claude_code;
    std::vector<std::filesystem::path> roots;  // the candidate roots that exist
    uint64_t files = 0;
    bool found = false;
};

namespace SourceDiscovery {

// Every file to ingest, in discovery order, each file identity once, with
// the size and time from the status its identity was read from.
std::vector<SourceFile> discover_sources(const ToolEnv& env);

// Seven rows: claude_code, cowork, claude_desktop, codex, antigravity,
// opencode, chatgpt_desktop.
std::vector<SourceRow> source_rows(const ToolEnv& env, const std::vector<SourceFile>& files);

// The identity text of a file (links followed).
std::string file_identity(const std::filesystem::path& path);

// Recursive walk in listing order. Links below `start` are reported with
// their own (link) type and never followed; `start` itself may be a link.
// Direct entries have depth 1; with `max_depth` nothing deeper is visited.
// Unreadable entries and folders are skipped. Each entry is visited with its
// path text (valid during the call only), its name and its own type.
using Visit = std::function<void(const std::string& path, std::string_view name, std::filesystem::file_type own_type)>;
void walk(const std::filesystem::path& start, std::optional<int> max_depth, const Visit& visit);

// Regular files (links followed) directly inside `folder` whose extension is
// exactly `extension` (without the dot), sorted by path.
std::vector<std::filesystem::path> list_files_with_extension(const std::filesystem::path& folder,
                                                             std::string_view extension);

}  // namespace SourceDiscovery

}  // namespace tallyloom
