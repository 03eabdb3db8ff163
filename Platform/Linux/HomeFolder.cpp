#include "Platform/HomeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace HomeFolder {

std::filesystem::path path() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;

    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 4096);
    passwd entry{};
    passwd* found = nullptr;
    int error;
    // An entry larger than the buffer answers ERANGE: grow it, up to a sane limit.
    while ((error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (error == 0 && found && found->pw_dir && *found->pw_dir) return found->pw_dir;
    return "/";
}

std::filesystem::path startFolder(const std::filesystem::path& proposed) {
    std::error_code error;
    if (!proposed.empty() && std::filesystem::is_directory(proposed, error)) return proposed;
    return path();
}

std::filesystem::path dataHome() {
    // The base-directory rules ignore a relative XDG_DATA_HOME.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') return data;
    return path() / ".local/share";
}

}  // namespace HomeFolder
