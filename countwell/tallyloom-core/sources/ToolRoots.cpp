#include "countwell/tallyloom-core/sources/ToolRoots.h"

#include "countwell/tallyloom-core/core/Utf8.h"

#include <algorithm>
#include <system_error>

namespace tallyloom {

namespace fs = std::filesystem;

namespace ToolRoots {
namespace {

// The path's components, ignoring empty ones (repeated or trailing
// separators); a leading root separator is kept as its own component.
std::vector<std::string> components(const fs::path& p) {
    std::vector<std::string> out;
    const std::string& text = p.native();
    if (!text.empty() && text.front() == '/') out.emplace_back("/");
    size_t i = 0;
    while (i < text.size()) {
        const size_t slash = text.find('/', i);
        const size_t end = slash == std::string::npos ? text.size() : slash;
        if (end > i) out.emplace_back(text.substr(i, end - i));
        i = end + 1;
    }
    return out;
}

}  // namespace

bool paths_equal(const fs::path& a, const fs::path& b) { return components(a) == components(b); }

PathList dedup_paths(const PathList& paths) {
    PathList kept;
    for (const auto& p : paths) {
        const bool seen = std::any_of(kept.begin(), kept.end(), [&](const fs::path& k) { return paths_equal(k, p); });
        if (!seen) kept.push_back(p);
    }
    return kept;
}

PathList retain_existing_paths(const PathList& paths) {
    PathList kept;
    for (const auto& p : paths) {
        std::error_code ec;
        if (fs::exists(fs::status(p, ec))) kept.push_back(p);
    }
    return kept;
}

PathList claude_config_dirs(const ToolEnv& env) {
    PathList result;
    if (env.claude_config_dir) {
        const std::string& raw = *env.claude_config_dir;
        const std::string_view whole = Utf8::trim(raw);
        std::error_code ec;
        if (fs::is_directory(fs::path(std::string(whole)), ec)) {
            result.emplace_back(std::string(whole));
        } else {
            size_t start = 0;
            while (start <= raw.size()) {
                const size_t sep = raw.find_first_of(",;", start);
                const size_t end = sep == std::string::npos ? raw.size() : sep;
                const std::string_view piece = Utf8::trim(std::string_view(raw).substr(start, end - start));
                if (!piece.empty()) result.emplace_back(std::string(piece));
                if (sep == std::string::npos) break;
                start = sep + 1;
            }
        }
    } else if (env.home) {
        result.push_back(*env.home / ".claude");
        result.push_back(*env.home / ".config" / "claude");
    }
    return dedup_paths(result);
}

PathList claude_desktop_dirs(const ToolEnv& env) {
    PathList result;
    if (env.config_dir) result.push_back(*env.config_dir / "Claude");
    if (env.local_data_dir)
        for (const auto& package : packaged_app_dirs(*env.local_data_dir, "Claude_"))
            result.push_back(package / "LocalCache" / "Roaming" / "Claude");
    return result;
}

PathList codex_homes(const ToolEnv& env) {
    PathList result;
    if (env.codex_home)
        result.emplace_back(*env.codex_home);
    else if (env.home)
        result.push_back(*env.home / ".codex");
    return dedup_paths(result);
}

PathList antigravity_roots(const ToolEnv& env) {
    if (!env.home) return {};
    const fs::path base = *env.home / ".gemini";
    PathList result{base / "antigravity", base / "antigravity-ide", base / "antigravity-cli"};
    if (env.antigravity_app_data_dir) {
        const std::string& value = *env.antigravity_app_data_dir;
        const fs::path extra = value.front() == '/' ? fs::path(value) : base / value;
        const bool known =
            std::any_of(result.begin(), result.end(), [&](const fs::path& p) { return paths_equal(p, extra); });
        if (!known) result.push_back(extra);
    }
    return result;
}

PathList opencode_data_dirs(const ToolEnv& env) {
    PathList result;
    if (env.xdg_data_home && env.xdg_data_home->front() == '/')
        result.push_back(fs::path(*env.xdg_data_home) / "opencode");
    if (env.home) {
        const fs::path fallback = *env.home / ".local" / "share" / "opencode";
        if (result.empty() || !paths_equal(result.front(), fallback)) result.push_back(fallback);
    }
    return result;
}

PathList packaged_app_dirs(const fs::path& base, std::string_view prefix) {
    PathList result;
    const fs::path packages = base / "Packages";
    std::error_code ec;
    fs::directory_iterator it(packages, ec);
    if (ec) return result;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string name = Utf8::lossy(it->path().filename().native());
        if (name.starts_with(prefix)) result.push_back(packages / it->path().filename());
    }
    std::sort(result.begin(), result.end());
    return result;
}

}  // namespace ToolRoots

}  // namespace tallyloom
