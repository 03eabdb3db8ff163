#pragma once

// The candidate data folders ("roots") of each AI tool, derived from a
// ToolEnv. Pure except where noted: packaged_app_dirs lists a folder,
// claude_config_dirs tests one folder, retain_existing_paths reads statuses.

#include "countwell/tallyloom-core/sources/ToolEnv.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace tallyloom {

namespace ToolRoots {

using PathList = std::vector<std::filesystem::path>;

PathList claude_config_dirs(const ToolEnv& env);
PathList claude_desktop_dirs(const ToolEnv& env);
PathList codex_homes(const ToolEnv& env);
PathList antigravity_roots(const ToolEnv& env);
PathList opencode_data_dirs(const ToolEnv& env);

// base/"Packages"/name for every entry whose name begins with `prefix`,
// sorted by path; empty when the folder cannot be listed.
PathList packaged_app_dirs(const std::filesystem::path& base, std::string_view prefix);

// The paths whose status can be read, links followed.
PathList retain_existing_paths(const PathList& paths);

// The list with later repetitions (by paths_equal) removed.
PathList dedup_paths(const PathList& paths);

// Component-wise comparison: repeated and trailing separators do not count,
// letter case does.
bool paths_equal(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace ToolRoots

}  // namespace tallyloom
