#pragma once

// Where the AI tools' command-line programs ("claude", "codex", "agy") are:
// the search folders (PATH plus the usual install folders of command-line
// programs and Node.js version managers), npm's global package folders and
// the desktop applications that carry a copy. Of several Codex copies the
// newest by its "--version" output wins. Everything is rebuilt on every
// call; only the version probes are remembered, per program stamp.

#include <array>
#include <chrono>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "countwell/tallyloom-core/sources/ToolEnv.h"

namespace tallyloom {

struct CliVersion {
    uint64_t major = 0;
    uint64_t minor = 0;
    uint64_t patch = 0;
    auto operator<=>(const CliVersion&) const = default;
};

namespace CliFinder {

using PathList = std::vector<std::filesystem::path>;

inline constexpr std::chrono::milliseconds kProbeTimeout{10000};

// The version key of a folder entry's name: leading "v"s removed (when
// `strip_v`), the rest split at ".", the leading whole unsigned numbers
// (optional "+") until the first piece that is not one. A name that is not
// valid UTF-8 gives the empty key. Keys compare number by number; a key that
// begins a longer one is the lower (std::vector's ordering).
std::vector<uint64_t> version_key(std::string_view name, bool strip_v = true);

// Every entry of `folder`, highest version key first (equal keys in listing
// order), each joined with `suffix`; none when the folder cannot be listed.
PathList version_folders(const std::filesystem::path& folder, const std::filesystem::path& suffix, bool strip_v = true);

// The search folders, from `path_var` (the PATH value, when set) and the
// home folder of `env`.
PathList cli_search_dirs(const ToolEnv& env, const std::optional<std::string>& path_var);
PathList npm_global_roots(const ToolEnv& env);

// The candidate paths of a live tool id ("claude", "codex", "antigravity"),
// in order; unknown ids have none.
PathList tool_cli_candidates(std::string_view tool, const ToolEnv& env, const std::optional<std::string>& path_var);

// The program for a live tool id, or none. The overload without `path_var`
// reads PATH from the process environment.
std::optional<std::filesystem::path> find_tool_cli(std::string_view tool, const ToolEnv& env,
                                                   const std::optional<std::string>& path_var);
std::optional<std::filesystem::path> find_tool_cli(std::string_view tool, const ToolEnv& env);

// The version named by a program's "--version" output: the first
// white-space-separated piece that starts with an ASCII digit, split at every
// non-digit; major and minor required, patch 0 when missing. None for output
// that is not valid UTF-8.
std::optional<CliVersion> parse_version_output(std::string_view output);

// What `detect-cli` reports: the programs of "claude", "codex" and
// "antigravity", in that order, as UTF-8 text (ill-formed bytes replaced),
// or none, for the process's environment.
std::array<std::optional<std::string>, 3> detected_programs();

// Runs `path --version` (cached by path, size and modification time) and
// parses its output. A program that has not ended by `timeout` is killed with
// its whole process group, and that result is not cached.
std::optional<CliVersion> probe_cli_version(const std::filesystem::path& path,
                                            std::chrono::milliseconds timeout = kProbeTimeout);

// Number of probes that ran a program (tests).
uint64_t probe_runs_for_testing();

// The PATH for a child running `program`: its own folder (when absolute and
// not empty) followed by the search folders of the current environment,
// joined with ":". None when an entry contains ":" (the child then keeps the
// inherited PATH).
std::optional<std::string> child_path_env(const std::filesystem::path& program);

}  // namespace CliFinder

}  // namespace tallyloom
