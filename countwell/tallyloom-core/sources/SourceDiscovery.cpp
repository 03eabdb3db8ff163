#include "countwell/tallyloom-core/sources/SourceDiscovery.h"

#include "countwell/tallyloom-core/sources/ToolRoots.h"
#include "countwell/tallyloom-core/core/Utf8.h"

#include <algorithm>
#include <charconv>
#include <string>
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

bool has_extension(const fs::path& path, std::string_view extension) {
    const std::string ext = path.extension().native();
    return ext.size() == extension.size() + 1 && ext.front() == '.' && std::string_view(ext).substr(1) == extension;
}

void walk_level(const fs::path& folder, int depth, std::optional<int> max_depth,
                const std::function<void(const fs::directory_entry&, fs::file_type)>& visit) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return;
        const fs::directory_entry& entry = *it;
        std::error_code status_ec;
        const fs::file_type own = entry.symlink_status(status_ec).type();
        if (status_ec) continue;
        visit(entry, own);
        if (own == fs::file_type::directory && (!max_depth || depth < *max_depth))
            walk_level(entry.path(), depth + 1, max_depth, visit);
    }
}

bool is_regular_following_links(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::status(path, ec));
}

void add_claude_code(const ToolEnv& env, std::vector<Candidate>& out) {
    for (const auto& root : ToolRoots::claude_config_dirs(env))
        walk(root / "projects", std::nullopt, [&](const fs::directory_entry& entry, fs::file_type type) {
            if (type == fs::file_type::regular && has_extension(entry.path(), "jsonl"))
                out.push_back({entry.path(), SourceId::claude_code, ParserKind::claude_code_jsonl});
        });
}

void add_cowork(const ToolEnv& env, std::vector<Candidate>& out) {
    for (const auto& root : ToolRoots::claude_desktop_dirs(env))
        walk(root / "local-agent-mode-sessions", 4, [&](const fs::directory_entry& entry, fs::file_type type) {
            const fs::path name = entry.path().filename();
            if (type == fs::file_type::directory && name == ".claude") {
                walk(entry.path() / "projects", std::nullopt, [&](const fs::directory_entry& log, fs::file_type logType) {
                    if (logType == fs::file_type::regular && has_extension(log.path(), "jsonl"))
                        out.push_back({log.path(), SourceId::cowork, ParserKind::cowork_jsonl});
                });
            } else if (type == fs::file_type::regular && name == "audit.jsonl") {
                out.push_back({entry.path(), SourceId::cowork, ParserKind::cowork_audit});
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
            walk(home / sub, std::nullopt, [&](const fs::directory_entry& entry, fs::file_type type) {
                if (type != fs::file_type::regular) return;
                const fs::path& path = entry.path();
                if (has_extension(path, "jsonl")) {
                    plain.insert(path.native());
                    found.push_back(path);
                } else if (has_extension(path, "zst") && has_extension(path.stem(), "jsonl")) {
                    found.push_back(path);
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

void walk(const fs::path& start, std::optional<int> max_depth,
          const std::function<void(const fs::directory_entry&, fs::file_type)>& visit) {
    if (max_depth && *max_depth < 1) return;
    walk_level(start, 1, max_depth, visit);
}

std::vector<fs::path> list_files_with_extension(const fs::path& folder, std::string_view extension) {
    std::vector<fs::path> result;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return result;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        if (has_extension(it->path(), extension) && is_regular_following_links(it->path())) result.push_back(it->path());
    }
    std::sort(result.begin(), result.end());
    return result;
}

std::string file_identity(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "path:" + Utf8::lowercase(Utf8::lossy(path.native()));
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
    for (auto& candidate : candidates) {
        std::string id = file_identity(candidate.path);
        if (!identities.insert(id).second) continue;
        files.push_back({std::move(candidate.path), std::move(id), candidate.source, candidate.kind});
    }
    return files;
}

std::vector<SourceRow> source_rows(const ToolEnv& env, const std::vector<SourceFile>& files) {
    using ToolRoots::PathList;
    const PathList desktop = ToolRoots::claude_desktop_dirs(env);
    PathList cowork;
    for (const auto& root : ToolRoots::retain_existing_paths(desktop)) cowork.push_back(root / "local-agent-mode-sessions");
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
