#include "countwell/tallyloom-core/sources/SourceDiscovery.h"

#include "countwell/tallyloom-core/sources/ToolRoots.h"
#include "countwell/tallyloom-core/core/Utf8.h"
#include "countwell/tallyloom-core/ingest/IngestDriver.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <dirent.h>
#include <sys/stat.h>
#include <system_error>
#include <unordered_set>

namespace fs = std::filesystem;

namespace tallyloom::SourceDiscovery {
namespace {

struct Candidate {
    fs::path path;
    SourceId source;
    ParserKind kind;
};

// The extension of a file name as std::filesystem takes it: after the last
// dot, none for "." and "..", or when the only dot starts the name.
std::string_view extension_of(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (name == "." || name == ".." || dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

// The name without its extension, by the same rule.
std::string_view stem_of(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (name == "." || name == ".." || dot == std::string_view::npos || dot == 0) return name;
    return name.substr(0, dot);
}

bool has_extension(const fs::path& path, std::string_view extension) {
    return extension_of(path.filename().native()) == extension;
}

// Lists `folder` (a path text, extended in place while the walk is below it).
// Entries are visited as path texts; the callers build a path only for the
// few they keep.
void walk_level(std::string& folder, int depth, std::optional<int> max_depth, const Visit& visit) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const size_t length = folder.size();
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        folder.resize(length);
        if (folder.empty() || folder.back() != '/') folder += '/';
        folder += name;
        // The listing's own type of the entry; a status (not following
        // links) only where the file system gives none.
        fs::file_type own;
        switch (entry->d_type) {
        case DT_REG: own = fs::file_type::regular; break;
        case DT_DIR: own = fs::file_type::directory; break;
        case DT_LNK: own = fs::file_type::symlink; break;
        case DT_FIFO: own = fs::file_type::fifo; break;
        case DT_SOCK: own = fs::file_type::socket; break;
        case DT_CHR: own = fs::file_type::character; break;
        case DT_BLK: own = fs::file_type::block; break;
        default: {
            struct stat st {};
            if (::lstat(folder.c_str(), &st) != 0) continue;
            own = S_ISREG(st.st_mode)   ? fs::file_type::regular
                  : S_ISDIR(st.st_mode) ? fs::file_type::directory
                  : S_ISLNK(st.st_mode) ? fs::file_type::symlink
                                        : fs::file_type::unknown;
        }
        }
        visit(folder, name, own);
        if (own == fs::file_type::directory && (!max_depth || depth < *max_depth))
            walk_level(folder, depth + 1, max_depth, visit);
    }
    folder.resize(length);
    ::closedir(dir);
}

bool is_regular_following_links(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::status(path, ec));
}

void add_claude_code(const ToolEnv& env, std::vector<Candidate>& out) {
    for (const auto& root : ToolRoots::claude_config_dirs(env))
        walk(root / "projects", std::nullopt, [&](const std::string& path, std::string_view name, fs::file_type type) {
            if (type == fs::file_type::regular && extension_of(name) == "jsonl")
                out.push_back({fs::path(path), SourceId::claude_code, ParserKind::claude_code_jsonl});
        });
}

void add_cowork(const ToolEnv& env, std::vector<Candidate>& out) {
    for (const auto& root : ToolRoots::claude_desktop_dirs(env))
        walk(root / "local-agent-mode-sessions", 4,
             [&](const std::string& entry, std::string_view name, fs::file_type type) {
                 if (type == fs::file_type::directory && name == ".claude") {
                     walk(fs::path(entry) / "projects", std::nullopt,
                          [&](const std::string& log, std::string_view logName, fs::file_type logType) {
                              if (logType == fs::file_type::regular && extension_of(logName) == "jsonl")
                                  out.push_back({fs::path(log), SourceId::cowork, ParserKind::cowork_jsonl});
                          });
                 } else if (type == fs::file_type::regular && name == "audit.jsonl") {
                     out.push_back({fs::path(entry), SourceId::cowork, ParserKind::cowork_audit});
                 }
             });
}

void add_claude_desktop(const ToolEnv& env, std::vector<Candidate>& out) {
    for (const auto& root : ToolRoots::claude_desktop_dirs(env)) {
        const fs::path history = root / "plan-usage-history.json";
        if (is_regular_following_links(history))
            out.push_back({history, SourceId::claude_desktop, ParserKind::claude_plan_history});
    }
}

void add_codex(const ToolEnv& env, std::vector<Candidate>& out) {
    for (const auto& home : ToolRoots::codex_homes(env)) {
        for (const char* sub : {"sessions", "archived_sessions"}) {
            std::vector<fs::path> found;
            std::unordered_set<std::string> plain;
            walk(home / sub, std::nullopt, [&](const std::string& path, std::string_view name, fs::file_type type) {
                if (type != fs::file_type::regular) return;
                if (extension_of(name) == "jsonl") {
                    plain.insert(path);
                    found.emplace_back(path);
                } else if (extension_of(name) == "zst" && extension_of(stem_of(name)) == "jsonl") {
                    found.emplace_back(path);
                }
            });
            for (const auto& path : found) {
                if (has_extension(path, "zst")) {
                    const std::string& text = path.native();
                    if (plain.count(text.substr(0, text.size() - 4)) != 0) continue;  // the plain copy wins
                }
                out.push_back({path, SourceId::codex, ParserKind::codex_rollout});
            }
        }
    }
}

void add_antigravity(const ToolEnv& env, std::vector<Candidate>& out) {
    std::unordered_set<std::string> names;
    for (const auto& root : ToolRoots::antigravity_roots(env))
        for (const auto& path : list_files_with_extension(root / "conversations", "db")) {
            std::string name = path.filename().native();
            std::transform(name.begin(), name.end(), name.begin(),
                           [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
            if (names.insert(name).second) out.push_back({path, SourceId::antigravity, ParserKind::antigravity_db});
        }
}

void add_opencode(const ToolEnv& env, std::vector<Candidate>& out) {
    const auto dirs = ToolRoots::opencode_data_dirs(env);
    for (const auto& dir : dirs)
        for (const auto& path : list_files_with_extension(dir, "db")) {
            const std::string name = Utf8::lossy(path.filename().native());
            if (name == "opencode.db" || name.starts_with("opencode-"))
                out.push_back({path, SourceId::opencode, ParserKind::opencode_db});
        }
    if (!env.opencode_db_path || *env.opencode_db_path == ":memory:") return;
    const std::string& value = *env.opencode_db_path;
    std::vector<fs::path> candidates;
    if (value.front() == '/')
        candidates.emplace_back(value);
    else
        for (const auto& dir : dirs) candidates.push_back(dir / value);
    for (const auto& path : candidates)
        if (is_regular_following_links(path)) out.push_back({path, SourceId::opencode, ParserKind::opencode_db});
}

}  // namespace

void walk(const fs::path& start, std::optional<int> max_depth, const Visit& visit) {
    if (max_depth && *max_depth < 1) return;
    std::string folder = start.native();
    walk_level(folder, 1, max_depth, visit);
}

std::vector<fs::path> list_files_with_extension(const fs::path& folder, std::string_view extension) {
    std::vector<fs::path> result;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return result;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        if (has_extension(it->path(), extension) && is_regular_following_links(it->path()))
            result.push_back(it->path());
    }
    std::sort(result.begin(), result.end());
    return result;
}

namespace {

std::string identity_of(const struct stat& st) {
    char device[24];
    char inode[24];
    const auto d = std::to_chars(device, device + sizeof device, static_cast<uint64_t>(st.st_dev));
    const auto n = std::to_chars(inode, inode + sizeof inode, static_cast<uint64_t>(st.st_ino));
    std::string id = "Inode { device_id: ";
    id.append(device, d.ptr);
    id += ", inode_number: ";
    id.append(inode, n.ptr);
    id += " }";
    return id;
}

std::string path_identity(const fs::path& path) { return "path:" + Utf8::lowercase(Utf8::lossy(path.native())); }

}  // namespace

std::string file_identity(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return path_identity(path);
    return identity_of(st);
}

std::vector<SourceFile> discover_sources(const ToolEnv& env) {
    std::vector<Candidate> candidates;
    add_claude_code(env, candidates);
    add_cowork(env, candidates);
    add_claude_desktop(env, candidates);
    add_codex(env, candidates);
    add_antigravity(env, candidates);
    add_opencode(env, candidates);

    std::vector<SourceFile> files;
    files.reserve(candidates.size());
    std::unordered_set<std::string> identities;
    identities.reserve(candidates.size());
    for (auto& candidate : candidates) {
        struct stat st {};
        const bool measured = ::stat(candidate.path.c_str(), &st) == 0;
        std::string id = measured ? identity_of(st) : path_identity(candidate.path);
        if (!identities.insert(id).second) continue;
        files.push_back({std::move(candidate.path), std::move(id), candidate.source, candidate.kind,
                         measured ? std::optional<FileStat>(ingest::file_stat_of(st)) : std::nullopt});
    }
    return files;
}

std::vector<SourceRow> source_rows(const ToolEnv& env, const std::vector<SourceFile>& files) {
    using ToolRoots::PathList;
    const PathList desktop = ToolRoots::claude_desktop_dirs(env);
    PathList cowork;
    for (const auto& root : ToolRoots::retain_existing_paths(desktop))
        cowork.push_back(root / "local-agent-mode-sessions");
    PathList chatgpt;
    if (env.local_data_dir) {
        chatgpt = ToolRoots::packaged_app_dirs(*env.local_data_dir, "OpenAI.ChatGPT");
        chatgpt.push_back(*env.local_data_dir / "Programs" / "ChatGPT");
    }
    if (env.config_dir) chatgpt.push_back(*env.config_dir / "ChatGPT");

    const std::pair<SourceId, PathList> candidates[] = {
        {SourceId::claude_code, ToolRoots::claude_config_dirs(env)},
        {SourceId::cowork, cowork},
        {SourceId::claude_desktop, desktop},
        {SourceId::codex, ToolRoots::codex_homes(env)},
        {SourceId::antigravity, ToolRoots::antigravity_roots(env)},
        {SourceId::opencode, ToolRoots::opencode_data_dirs(env)},
        {SourceId::chatgpt_desktop, chatgpt},
    };
    std::vector<SourceRow> rows;
    for (const auto& [id, roots] : candidates) {
        SourceRow row;
        row.id = id;
        row.roots = ToolRoots::retain_existing_paths(roots);
        row.found = !row.roots.empty();
        row.files = static_cast<uint64_t>(
            std::count_if(files.begin(), files.end(), [id = id](const SourceFile& f) { return f.source == id; }));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace tallyloom::SourceDiscovery
