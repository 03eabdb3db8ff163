#include "Platform/Linux/AutostartLoginItem.h"

#include "IslandCore/Settings/AutostartEntry.h"
#include "Platform/AtomicFile.h"
#include "Platform/HomeFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

AutostartLoginItem::AutostartLoginItem(std::filesystem::path autostartFolder, std::string program)
    : folder_(std::move(autostartFolder)), program_(std::move(program)) {}

std::filesystem::path AutostartLoginItem::defaultFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config && std::filesystem::path(config).is_absolute())
        return std::filesystem::path(config) / "autostart";
    return HomeFolder::path() / ".config" / "autostart";
}

std::string AutostartLoginItem::currentProgram() {
    std::error_code error;
    auto target = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : target.string();
}

std::filesystem::path AutostartLoginItem::entryPath() const { return folder_ / std::string(AutostartEntry::fileName); }

bool AutostartLoginItem::isEnabled() {
    std::ifstream file(entryPath(), std::ios::binary);
    if (!file) return false;
    std::stringstream text;
    text << file.rdbuf();
    return AutostartEntry::isEnabled(text.str());
}

std::optional<std::string> AutostartLoginItem::setEnabled(bool enabled) {
    if (enabled) {
        if (program_.empty()) return std::string("Korvid's own program file could not be found.");
        if (std::error_code error = AtomicFile::write(entryPath(), AutostartEntry::contents(program_)))
            return error.message();
        return std::nullopt;
    }
    std::error_code error;
    std::filesystem::remove(entryPath(), error);
    if (error) return error.message();
    return std::nullopt;
}
