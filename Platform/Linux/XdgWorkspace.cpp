#include "Platform/Linux/XdgWorkspace.h"

#include "Platform/Linux/ChildProcess.h"
#include "Platform/HomeFolder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Entries are small; anything larger is not one.
constexpr std::uintmax_t kMaxEntryBytes = 1 << 20;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The entry in a file, when it is a small regular file that parses.
std::optional<DesktopEntry> readEntry(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > kMaxEntryBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    auto entry = DesktopEntry::parse(text);
    if (entry) entry->path = path;
    return entry;
}

}  // namespace

XdgWorkspace::XdgWorkspace(std::vector<std::filesystem::path> dataFolders, std::filesystem::path xdgMime)
    : folders_(std::move(dataFolders)), xdgMime_(std::move(xdgMime)) {}

std::optional<DesktopEntry> XdgWorkspace::application(std::string_view applicationID) {
    if (!DesktopEntry::isValidID(applicationID)) return std::nullopt;
    const std::string fileName = std::string(applicationID) + ".desktop";
    for (const auto& folder : folders_) {
        auto entry = readEntry(folder / "applications" / fileName);
        if (!entry) continue;
        entry->id = std::string(applicationID);
        return entry;
    }
    return std::nullopt;
}

std::vector<DesktopEntry> XdgWorkspace::applications() {
    std::vector<std::filesystem::file_time_type> times;
    for (const auto& folder : folders_) {
        std::error_code error;
        times.push_back(std::filesystem::last_write_time(folder / "applications", error));
    }
    std::lock_guard lock(listMutex_);
    if (times == listedTimes_) return listed_;
    std::vector<DesktopEntry> all;
    std::set<std::string> seen;
    for (const auto& folder : folders_) {
        const std::filesystem::path root = folder / "applications";
        std::error_code error;
        for (std::filesystem::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
            const std::filesystem::path& path = it->path();
            if (path.extension() != ".desktop") continue;
            const std::string id = path.stem().string();
            if (!DesktopEntry::isValidID(id) || !seen.insert(id).second) continue;
            auto entry = readEntry(path);
            if (!entry) continue;
            entry->id = id;
            all.push_back(std::move(*entry));
        }
    }
    listedTimes_ = std::move(times);
    listed_ = all;
    return all;
}

std::optional<std::string> XdgWorkspace::executableOf(std::int32_t pid) {
    if (pid <= 0) return std::nullopt;
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    if (error || target.empty()) return std::nullopt;
    return target.string();
}

std::vector<std::filesystem::path> XdgWorkspace::dataFoldersFromEnvironment() {
    std::vector<std::filesystem::path> folders;
    auto add = [&](const std::filesystem::path& folder) {
        if (folder.is_absolute()) folders.push_back(folder);
    };
    add(HomeFolder::dataHome());
    std::string system = environment("XDG_DATA_DIRS");
    if (system.empty()) system = "/usr/local/share/:/usr/share/";
    size_t start = 0;
    while (start <= system.size()) {
        const auto colon = system.find(':', start);
        const std::string folder = system.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!folder.empty()) add(folder);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return folders;
}

namespace {

// The first line xdg-mime prints for the type's default handler, or "".
std::string defaultHandler(const std::filesystem::path& xdgMime, const std::string& mimeType) {
    ChildProcessOptions options;
    options.executable = xdgMime;
    options.arguments = {"query", "default", mimeType};
    options.output = ChildProcessOptions::Stream::pipe;
    std::error_code error;
    auto child = ChildProcess::spawn(options, error);
    if (!child) return "";
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (output.size() < 4096) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd fd{child->output().get(), POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
        // A signal (the single-instance hand-over's) cuts a wait short: wait
        // again for the time that is left.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char chunk[512];
        const ssize_t n = ::read(child->output().get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        output.append(chunk, static_cast<size_t>(n));
    }
    child->signal(SIGKILL);
    child->reap();
    output = output.substr(0, output.find('\n'));
    return output;
}

}  // namespace

std::optional<DesktopEntry> XdgWorkspace::applicationToOpen(const URL& url) {
    if (!url.scheme()) return std::nullopt;
    std::string scheme = *url.scheme();
    for (char& c : scheme) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // A scheme is letters, digits, "+", "-" and "."; nothing else reaches the command.
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
            return std::nullopt;
    }
    return defaultApplication("x-scheme-handler/" + scheme);
}

std::optional<DesktopEntry> XdgWorkspace::defaultApplication(std::string_view mimeType) {
    // A type is "major/minor" of letters, digits and "+-._"; nothing else reaches the command.
    const bool valid = !mimeType.empty() && mimeType.size() < 256 && mimeType.find('/') != std::string_view::npos &&
                       std::all_of(mimeType.begin(), mimeType.end(), [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                  c == '+' || c == '-' || c == '.' || c == '_' || c == '/';
                       });
    if (!valid || mimeType.front() == '-') return std::nullopt;
    std::string file = defaultHandler(xdgMime_, std::string(mimeType));
    if (!file.ends_with(".desktop")) return std::nullopt;
    file.resize(file.size() - 8);
    return application(file);
}
