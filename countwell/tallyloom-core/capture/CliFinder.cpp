#include "countwell/tallyloom-core/capture/CliFinder.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <tuple>

#include "countwell/tallyloom-core/capture/LiveChild.h"
#include "countwell/tallyloom-core/core/Utf8.h"
#include "countwell/tallyloom-core/sources/ToolRoots.h"

namespace fs = std::filesystem;

namespace tallyloom::CliFinder {
namespace {

// Output beyond this is read and dropped; a version line is far shorter.
constexpr size_t kProbeOutputCap = 65536;

std::optional<uint64_t> parseUnsigned(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string nameOf(const fs::path& entry) { return entry.filename().string(); }

bool isRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);  // links followed
}

PathList existingRegularFiles(const PathList& candidates) {
    PathList out;
    for (const auto& path : candidates)
        if (isRegularFile(path)) out.push_back(path);
    return out;
}

std::optional<std::string> processPath() {
    const char* value = std::getenv("PATH");
    if (!value) return std::nullopt;
    return std::string(value);
}

bool isValidUtf8(std::string_view text) {
    char32_t cp;
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8::decode(text, i, cp);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

bool isWhiteSpace(char32_t cp) {
    std::string encoded;
    Utf8::encode(cp, encoded);
    return Utf8::trim(encoded).empty();
}

struct Stamp {
    std::string path;
    int64_t size = 0;
    std::optional<std::pair<int64_t, int64_t>> mtime;
    bool operator<(const Stamp& other) const {
        return std::tie(path, size, mtime) < std::tie(other.path, other.size, other.mtime);
    }
};

std::mutex g_cacheMutex;
std::map<Stamp, std::optional<CliVersion>> g_cache;
std::atomic<uint64_t> g_probeRuns{0};

}  // namespace

std::vector<uint64_t> version_key(std::string_view name, bool strip_v) {
    std::vector<uint64_t> key;
    if (!isValidUtf8(name)) return key;
    if (strip_v)
        while (!name.empty() && name.front() == 'v') name.remove_prefix(1);
    while (true) {
        const size_t dot = name.find('.');
        const auto number = parseUnsigned(name.substr(0, dot));
        if (!number) break;
        key.push_back(*number);
        if (dot == std::string_view::npos) break;
        name.remove_prefix(dot + 1);
    }
    return key;
}

PathList version_folders(const fs::path& folder, const fs::path& suffix, bool strip_v) {
    struct Entry {
        std::vector<uint64_t> key;
        fs::path path;
    };
    std::vector<Entry> entries;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return {};
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::path& path = it->path();
        entries.push_back({version_key(nameOf(path), strip_v), path});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return b.key < a.key; });
    PathList out;
    out.reserve(entries.size());
    for (auto& entry : entries) out.push_back(suffix.empty() ? entry.path : entry.path / suffix);
    return out;
}

PathList cli_search_dirs(const ToolEnv& env, const std::optional<std::string>& path_var) {
    PathList dirs;
    if (env.home) dirs.push_back(*env.home / ".local/bin");
    if (path_var) {
        std::string_view rest = *path_var;
        while (true) {
            const size_t colon = rest.find(':');
            const std::string_view entry = rest.substr(0, colon);
            if (!entry.empty() && entry.front() == '/') dirs.emplace_back(std::string(entry));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    dirs.emplace_back("/opt/homebrew/bin");
    dirs.emplace_back("/usr/local/bin");
    if (env.home) {
        const fs::path& home = *env.home;
        dirs.push_back(home / ".volta/bin");
        dirs.push_back(home / ".bun/bin");
        for (auto& dir : version_folders(home / ".nvm/versions/node", "bin")) dirs.push_back(std::move(dir));
        for (const char* root : {".local/share/fnm", "Library/Application Support/fnm"})
            for (auto& dir : version_folders(home / root / "node-versions", "installation/bin"))
                dirs.push_back(std::move(dir));
    }
    PathList out;
    for (auto& dir : dirs)
        if (out.empty() || !ToolRoots::paths_equal(out.back(), dir)) out.push_back(std::move(dir));
    return out;
}

PathList npm_global_roots(const ToolEnv& env) {
    PathList roots{"/opt/homebrew/lib/node_modules", "/usr/local/lib/node_modules"};
    if (env.home) roots.push_back(*env.home / ".npm-global/lib/node_modules");
    return roots;
}

PathList tool_cli_candidates(std::string_view tool, const ToolEnv& env, const std::optional<std::string>& path_var) {
    PathList out;
    const PathList dirs = cli_search_dirs(env, path_var);
    if (tool == "claude") {
        for (const auto& dir : dirs) out.push_back(dir / "claude");
        for (const auto& root : npm_global_roots(env)) {
            const fs::path bin = root / "@anthropic-ai/claude-code/bin";
            out.push_back(bin / "claude.exe");
            out.push_back(bin / "claude");
        }
        if (env.config_dir) {
            for (const auto& version : version_folders(*env.config_dir / "Claude" / "claude-code", {}, false)) {
                out.push_back(version / "claude");
                std::error_code ec;
                fs::directory_iterator it(version, ec);
                if (ec) continue;
                for (const fs::directory_iterator end; it != end; it.increment(ec)) {
                    if (ec) break;
                    out.push_back(it->path() / "claude.app/Contents/MacOS/claude");
                }
            }
        }
    } else if (tool == "antigravity") {
        for (const auto& dir : dirs) {
            fs::path candidate = dir / "agy";
            if (candidate.is_absolute()) out.push_back(std::move(candidate));
        }
    } else if (tool == "codex") {
        for (const auto& dir : dirs) out.push_back(dir / "codex");
        const PathList homes = ToolRoots::codex_homes(env);
        if (!homes.empty()) out.push_back(homes.front() / ".sandbox-bin" / "codex");
        const fs::path codexApp = "Codex.app/Contents/Resources/codex";
        const fs::path chatApp = "ChatGPT.app/Contents/Resources/codex-cli/bin/codex";
        out.push_back(fs::path("/Applications") / codexApp);
        if (env.home) out.push_back(*env.home / "Applications" / codexApp);
        out.push_back(fs::path("/Applications") / chatApp);
        if (env.home) out.push_back(*env.home / "Applications" / chatApp);
        for (const auto& root : npm_global_roots(env))
            out.push_back(root / "@openai/codex/vendor" / "aarch64-apple-darwin" / "codex" / "codex");
    }
    return out;
}

std::optional<fs::path> find_tool_cli(std::string_view tool, const ToolEnv& env,
                                      const std::optional<std::string>& path_var) {
    const PathList present = existingRegularFiles(tool_cli_candidates(tool, env, path_var));
    if (present.empty()) return std::nullopt;
    if (tool != "codex") return present.front();

    std::optional<CliVersion> best;
    std::vector<std::optional<CliVersion>> versions;
    versions.reserve(present.size());
    for (const auto& path : present) {
        versions.push_back(probe_cli_version(path));
        if (versions.back() && (!best || *best < *versions.back())) best = versions.back();
    }
    if (!best) return present.front();
    for (size_t i = 0; i < present.size(); ++i)
        if (versions[i] == best) return present[i];
    return present.front();
}

std::optional<fs::path> find_tool_cli(std::string_view tool, const ToolEnv& env) {
    return find_tool_cli(tool, env, processPath());
}

std::array<std::optional<std::string>, 3> detected_programs() {
    const ToolEnv env = ToolEnv::from_process();
    const std::optional<std::string> path = processPath();
    std::array<std::optional<std::string>, 3> found;
    const std::string_view tools[] = {"claude", "codex", "antigravity"};
    for (size_t i = 0; i < found.size(); ++i)
        if (auto program = find_tool_cli(tools[i], env, path)) found[i] = Utf8::lossy(program->string());
    return found;
}

std::optional<CliVersion> parse_version_output(std::string_view output) {
    // The first white-space-separated piece that starts with an ASCII digit.
    std::string_view piece;
    size_t start = 0;
    bool inPiece = false;
    for (size_t i = 0; i <= output.size();) {
        char32_t cp = U' ';
        size_t length = 1;
        if (i < output.size()) {
            length = Utf8::decode(output, i, cp);
            if (length == 0) return std::nullopt;
        }
        if (isWhiteSpace(cp)) {
            if (inPiece && piece.empty() && output[start] >= '0' && output[start] <= '9')
                piece = output.substr(start, i - start);
            inPiece = false;
        } else if (!inPiece) {
            inPiece = true;
            start = i;
        }
        i += length;
    }
    if (piece.empty()) return std::nullopt;

    std::vector<std::string_view> parts;
    size_t begin = 0;
    for (size_t i = 0; i <= piece.size(); ++i) {
        if (i == piece.size() || piece[i] < '0' || piece[i] > '9') {
            parts.push_back(piece.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    if (parts.size() < 2) return std::nullopt;
    const auto major = parseUnsigned(parts[0]);
    const auto minor = parseUnsigned(parts[1]);
    if (parts[0].empty() || parts[1].empty() || !major || !minor) return std::nullopt;
    CliVersion version{*major, *minor, 0};
    if (parts.size() > 2)
        if (auto patch = parseUnsigned(parts[2])) version.patch = *patch;
    return version;
}

std::optional<CliVersion> probe_cli_version(const fs::path& path, std::chrono::milliseconds timeout) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    Stamp stamp{path.string(), int64_t(status.st_size),
                std::pair<int64_t, int64_t>(int64_t(status.st_mtim.tv_sec), int64_t(status.st_mtim.tv_nsec))};
    {
        std::lock_guard lock(g_cacheMutex);
        if (auto hit = g_cache.find(stamp); hit != g_cache.end()) return hit->second;
    }

    LiveChildCommand command;
    command.program = path;
    command.arguments = {"--version"};
    command.path_env = child_path_env(path);
    const auto deadline = LiveChild::Clock::now() + timeout;
    auto child = LiveChild::start(command);
    if (!child) return std::nullopt;
    ++g_probeRuns;

    auto output = LiveChildSupport::read_capped((*child)->output_fd(), kProbeOutputCap, deadline);
    // Keep draining past the cap so a chatty program can still finish.
    while (output.ended && output.bytes.size() >= kProbeOutputCap) {
        auto rest = LiveChildSupport::read_capped((*child)->output_fd(), kProbeOutputCap, deadline);
        if (rest.bytes.empty()) {
            output.ended = rest.ended;
            break;
        }
    }
    const bool exited = output.ended && (*child)->wait_until(deadline);
    (*child)->kill_group();  // also ends whatever it left running
    if (!exited) return std::nullopt;

    std::optional<CliVersion> version = parse_version_output(output.bytes);
    std::lock_guard lock(g_cacheMutex);
    g_cache.emplace(std::move(stamp), version);
    return version;
}

uint64_t probe_runs_for_testing() { return g_probeRuns.load(); }

std::optional<std::string> child_path_env(const fs::path& program) {
    PathList entries;
    const fs::path folder = program.parent_path();
    if (!folder.empty() && folder.is_absolute()) entries.push_back(folder);
    for (auto& dir : cli_search_dirs(ToolEnv::from_process(), processPath())) entries.push_back(std::move(dir));
    std::string joined;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string text = entries[i].string();
        if (text.find(':') != std::string::npos) return std::nullopt;
        if (i > 0) joined += ':';
        joined += text;
    }
    return joined;
}

}  // namespace tallyloom::CliFinder
