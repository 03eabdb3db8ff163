#include "countwell/tallyloom-core/sources/ToolEnv.h"

#include "countwell/tallyloom-core/core/Utf8.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace tallyloom {

namespace {

std::optional<std::string> user_database_home() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (found == nullptr || found->pw_dir == nullptr) return std::nullopt;
    return std::string(found->pw_dir);
}

}  // namespace

namespace ToolEnvSupport {

std::optional<std::string> tool_variable(const char* raw) {
    if (raw == nullptr) return std::nullopt;
    std::string_view value(raw);
    if (Utf8::lossy(value) != value || Utf8::trim(value).empty()) return std::nullopt;  // not UTF-8, or blank
    return std::string(value);
}

}  // namespace ToolEnvSupport

void ToolEnv::set_home(std::optional<std::filesystem::path> value) {
    home = std::move(value);
    if (home) {
        config_dir = *home / "Library" / "Application Support";
        local_data_dir = config_dir;
    } else {
        config_dir.reset();
        local_data_dir.reset();
    }
}

ToolEnv ToolEnv::from_process() {
    const char* home = std::getenv("HOME");
    // The user database is asked only when HOME gives nothing.
    const std::optional<std::string> fallback =
        (home != nullptr && *home != '\0') ? std::nullopt : user_database_home();
    return from_lookup([](const char* name) { return std::getenv(name); }, fallback);
}

}  // namespace tallyloom
