#include "Platform/Linux/XdgWorkspace.h"

#include "Platform/Linux/HomeFolder.h"

#include <cstdlib>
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

}  // namespace

XdgWorkspace::XdgWorkspace(std::vector<std::filesystem::path> dataFolders) : folders_(std::move(dataFolders)) {}

std::optional<DesktopEntry> XdgWorkspace::application(std::string_view applicationID) {
    if (!DesktopEntry::isValidID(applicationID)) return std::nullopt;
    const std::string fileName = std::string(applicationID) + ".desktop";
    for (const auto& folder : folders_) {
        const std::filesystem::path path = folder / "applications" / fileName;
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) continue;
        const auto size = std::filesystem::file_size(path, error);
        if (error || size > kMaxEntryBytes) continue;
        std::ifstream in(path, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad()) continue;
        auto entry = DesktopEntry::parse(text);
        if (!entry) continue;
        entry->id = std::string(applicationID);
        entry->path = path;
        return entry;
    }
    return std::nullopt;
}

std::vector<std::filesystem::path> XdgWorkspace::dataFoldersFromEnvironment() {
    std::vector<std::filesystem::path> folders;
    auto add = [&](const std::filesystem::path& folder) {
        if (folder.is_absolute()) folders.push_back(folder);
    };
    if (const std::filesystem::path home = environment("XDG_DATA_HOME"); home.is_absolute())
        add(home);
    else
        add(HomeFolder::path() / ".local/share");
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
