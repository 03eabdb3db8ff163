// Pinned destination folders, sending files to them, and the items an
// operation on one tile applies to.

#include "Services/Shelf/ShelfService.h"

#include "Services/Shell/AppResources.h"
#include "Settings/SettingsStore.h"

#include "Platform/Linux/CheckedFileOutput.h"

#include "IslandCore/Foundation/PathSupport.h"
#include "IslandCore/Shelf/ShelfSupport.h"

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string filled(std::string format, std::optional<std::int64_t> number, const std::string& text) {
    if (number)
        if (auto at = format.find("%d"); at != std::string::npos) format.replace(at, 2, std::to_string(*number));
    if (auto at = format.find("%@"); at != std::string::npos) format.replace(at, 2, text);
    return format;
}

std::string canonicalPath(const fs::path& path) {
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    return error ? std::string() : resolved.string();
}

bool isDirectory(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::error_code lastError() { return {errno, std::generic_category()}; }

// Copies the folder `source` to `target`, which must not exist yet: folders
// made anew with their permissions, files with checked writes, symbolic
// links as links; other entries (sockets, devices) are left out. Ends at the
// first failure, or with std::errc::operation_canceled once `stop` says yes;
// either way the partial copy is removed again.
std::error_code copyFolder(const fs::path& source, const fs::path& target, const std::function<bool()>& stop) {
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0) return lastError();
    // Writable for us while we fill it; its own permissions come at the end.
    if (::mkdir(target.c_str(), S_IRWXU) != 0) return lastError();
    std::vector<std::pair<fs::path, mode_t>> folders{{target, info.st_mode & 07777}};
    std::error_code error, walking;
    for (auto it = fs::recursive_directory_iterator(source, walking); !error && !walking && it != fs::recursive_directory_iterator();
         it.increment(walking)) {
        if (stop()) {
            error = std::make_error_code(std::errc::operation_canceled);
            break;
        }
        const fs::path to = target / it->path().lexically_relative(source);
        if (::lstat(it->path().c_str(), &info) != 0) {
            error = lastError();
        } else if (S_ISDIR(info.st_mode)) {
            if (::mkdir(to.c_str(), S_IRWXU) == 0)
                folders.emplace_back(to, info.st_mode & 07777);
            else
                error = lastError();
        } else if (S_ISREG(info.st_mode)) {
            error = CheckedFileOutput::copy(it->path(), to, stop, CheckedFileOutput::Open::newFile);
        } else if (S_ISLNK(info.st_mode)) {
            fs::copy_symlink(it->path(), to, error);
        }
    }
    if (!error) error = walking;
    for (auto folder = folders.rbegin(); !error && folder != folders.rend(); ++folder)
        if (::chmod(folder->first.c_str(), folder->second) != 0) error = lastError();
    if (error) {
        std::error_code ignored;
        fs::remove_all(target, ignored);
    }
    return error;
}

}  // namespace

std::vector<fs::path> ShelfService::destinations() const {
    std::vector<fs::path> out;
    for (const auto& bookmark : backends_.settings.shelfDestinations.value())
        if (auto resolved = backends_.bookmarks.resolve(bookmark)) out.push_back(resolved->path);
    return out;
}

void ShelfService::addDestination() {
    Cancellable hold = holdPopover();
    auto chosen = backends_.folderPicker.chooseFolders(AppResources::localized("Add"),
                                                       AppResources::localized("Choose folders to pin as shelf destinations"));
    hold.cancel();
    if (!chosen) return;

    std::set<std::string> known;
    for (const auto& folder : destinations()) known.insert(folder.string());
    auto list = backends_.settings.shelfDestinations.value();
    bool changed = false;
    for (const auto& folder : *chosen) {
        if (known.contains(folder.string())) continue;
        auto bookmark = backends_.bookmarks.make(folder);
        if (!bookmark) continue;
        list.push_back(std::move(*bookmark));
        changed = true;
    }
    if (changed) backends_.settings.shelfDestinations.set(std::move(list));
}

void ShelfService::removeDestination(const fs::path& folder) {
    auto list = backends_.settings.shelfDestinations.value();
    std::erase_if(list, [&](const auto& bookmark) {
        auto resolved = backends_.bookmarks.resolve(bookmark);
        return resolved && resolved->path.string() == folder.string();
    });
    backends_.settings.shelfDestinations.set(std::move(list));
}

void ShelfService::send(const std::vector<fs::path>& files, const fs::path& folder, std::function<void(std::vector<fs::path>)> completion) {
    if (files.empty()) return;
    std::weak_ptr<int> alive = life_;
    MainQueue* queue = &backends_.queue;
    workers_.start([this, alive, queue, files, folder, completion = std::move(completion)] {
        std::set<std::string> existing;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) existing.insert(it->path().filename().string());

        const std::string destination = canonicalPath(folder);
        auto copied = std::make_shared<std::vector<fs::path>>();
        for (const auto& file : files) {
            // A folder cannot be copied into itself or into one of its own folders.
            if (isDirectory(file)) {
                const std::string source = canonicalPath(file);
                if (source.empty() || destination.empty() || PathSupport::isInside(destination, source)) continue;
            }
            if (stopping_) break;  // quitting: the rest is not copied
            const std::string name = ShelfSupport::uniqueFileName(PathSupport::lastPathComponent(file.string()), existing);
            existing.insert(name);
            const fs::path target = folder / name;
            std::error_code copyError;
            const std::function<bool()> quitting = [this] { return stopping_.load(); };
            if (isRegularFile(file)) {
                // Checked writes, stopped when quitting; a partial copy is ours to remove.
                copyError = CheckedFileOutput::copy(file, target, quitting, CheckedFileOutput::Open::newFile);
                std::error_code ignored;
                if (copyError && copyError != std::errc::file_exists) fs::remove(target, ignored);
            } else if (isDirectory(file)) {
                copyError = copyFolder(file, target, quitting);
            } else {
                fs::copy(file, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, copyError);
            }
            if (!copyError) copied->push_back(file);
        }
        queue->post([this, alive, folder, copied, completion] {
            if (!alive.lock()) return;
            const std::string name = PathSupport::lastPathComponent(folder.string());
            if (copied->empty())
                showToast(filled(AppResources::localized("Couldn't copy to %@"), std::nullopt, name));
            else
                showToast(filled(AppResources::localized("Copied %d items to %@"), static_cast<std::int64_t>(copied->size()), name));
            if (completion) completion(*copied);
        });
    });
}

std::vector<ShelfItem> ShelfService::targets(const UUID& id) const {
    const ItemIDs ids = selection_.value().contains(id) ? selection_.value() : ItemIDs{id};
    std::vector<ShelfItem> out;
    for (const auto& item : items_.value())
        if (ids.contains(item.id)) out.push_back(item);
    return out;
}
