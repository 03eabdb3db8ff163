#include "Platform/OwnFolders.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace OwnFolders {

namespace {

struct Named {
    std::mutex mutex;
    std::vector<fs::path> folders;
};

// Never destroyed: a thread may ask while the process exits.
Named& named() {
    static Named* shared = new Named();
    return *shared;
}

// `path` as it is on disk: absolute, its existing part with symlinks and ".."
// resolved, the rest made lexically normal. An unreadable part is taken as written.
fs::path resolved(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) absolute = path;
    fs::path real = fs::weakly_canonical(absolute, error);
    if (error || real.empty()) real = absolute.lexically_normal();
    // No trailing separator: "Korvid/" is the folder "Korvid".
    if (!real.has_filename() && real.has_relative_path()) real = real.parent_path();
    return real;
}

// Whether `path` is `folder` or lies inside it, component by component (so
// "Korvid2" is not inside "Korvid").
bool within(const fs::path& path, const fs::path& folder) {
    const auto [stop, rest] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return stop == folder.end();
}

}  // namespace

void set(std::vector<fs::path> folders) {
    Named& n = named();
    const std::lock_guard lock(n.mutex);
    n.folders = std::move(folders);
}

bool holds(const fs::path& destination) {
    if (destination.empty()) return false;
    std::vector<fs::path> folders;
    {
        Named& n = named();
        const std::lock_guard lock(n.mutex);
        folders = n.folders;
    }
    // The folder the file goes into as it is on disk, and the name as given:
    // the file is replaced by renaming over that name.
    const fs::path name = destination.filename();
    const bool plainName = !name.empty() && name != "." && name != "..";
    const fs::path file =
        plainName ? resolved(destination.parent_path().empty() ? fs::path(".") : destination.parent_path()) / name
                  : resolved(destination);
    return std::any_of(folders.begin(), folders.end(),
                       [&](const fs::path& folder) { return !folder.empty() && within(file, resolved(folder)); });
}

}  // namespace OwnFolders
