// Pinned destination folders, sending files to them, and the items an
// operation on one tile applies to.

#include "Services/Shelf/ShelfService.h"

#include "Services/Shell/AppResources.h"
#include "Settings/SettingsStore.h"

#include "Platform/CheckedFileOutput.h"
#include "Platform/LocalFiles.h"

#include "IslandCore/Foundation/PathSupport.h"
#include "IslandCore/Shelf/ShelfSupport.h"

#include <functional>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// `format` with its "%@" made `text`.
std::string filled(std::string format, const std::string& text) {
    if (auto at = format.find("%@"); at != std::string::npos) format.replace(at, 2, text);
    return format;
}

std::string canonicalPath(const fs::path& path) {
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    return error ? std::string() : resolved.string();
}

// What is at `path` itself: a link is not followed.
bool isDirectory(const fs::path& path) {
    std::error_code ignored;
    return fs::is_directory(fs::symlink_status(path, ignored));
}

bool isRegularFile(const fs::path& path) {
    std::error_code ignored;
    return fs::is_regular_file(fs::symlink_status(path, ignored));
}

}  // namespace

std::vector<ShelfService::PinnedFolder> ShelfService::pinnedFolders() const {
    std::vector<PinnedFolder> out;
    for (const auto& bookmark : backends_.settings.shelfDestinations.value()) {
        if (auto resolved = backends_.bookmarks.resolve(bookmark))
            out.push_back({resolved->path, false});
        else if (auto recorded = backends_.bookmarks.recordedPath(bookmark))
            out.push_back({*recorded, true});
    }
    return out;
}

std::vector<fs::path> ShelfService::destinations() const {
    std::vector<fs::path> out;
    for (auto& pinned : pinnedFolders())
        if (!pinned.missing) out.push_back(std::move(pinned.folder));
    return out;
}

void ShelfService::addDestination() {
    Cancellable hold = holdPopover();
    auto chosen = backends_.folderPicker.chooseFolders(
        AppResources::localized("Add"), AppResources::localized("Choose folders to pin as shelf destinations"));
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
    const auto removed = std::erase_if(list, [&](const auto& bookmark) {
        if (auto resolved = backends_.bookmarks.resolve(bookmark)) return resolved->path.string() == folder.string();
        // A folder that is gone is known by the path its bookmark names.
        auto recorded = backends_.bookmarks.recordedPath(bookmark);
        return recorded && recorded->string() == folder.string();
    });
    if (removed > 0) backends_.settings.shelfDestinations.set(std::move(list));
}

void ShelfService::send(const std::vector<fs::path>& files, const fs::path& folder,
                        std::function<void(std::vector<fs::path>)> completion) {
    if (files.empty()) return;
    AliveToken::Guard alive = alive_.guard();
    MainQueue* queue = &backends_.queue;
    workers_.start([this, alive, queue, files, folder, completion = std::move(completion)] {
        std::set<std::string> existing;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            existing.insert(it->path().filename().string());

        const std::string destination = canonicalPath(folder);
        auto copied = std::make_shared<std::vector<fs::path>>();
        for (const auto& file : files) {
            // A folder cannot be copied into itself or into one of its own folders.
            if (isDirectory(file)) {
                const std::string source = canonicalPath(file);
                if (source.empty() || destination.empty() || PathSupport::isInside(destination, source)) continue;
            }
            if (stopping_) break;  // quitting: the rest is not copied
            const std::string name =
                ShelfSupport::uniqueFileName(PathSupport::lastPathComponent(file.string()), existing);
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
                copyError = LocalFiles::copyFolder(file, target, quitting);
            } else {
                fs::copy(file, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, copyError);
            }
            if (!copyError) copied->push_back(file);
        }
        queue->post([this, alive, folder, copied, completion] {
            if (!alive) return;
            const std::string name = PathSupport::lastPathComponent(folder.string());
            if (copied->empty())
                showToast(filled(AppResources::localized("Couldn't copy to %@"), name));
            else
                showToast(filled(AppResources::localizedCount("Copied %d item to %@", "Copied %d items to %@",
                                                              static_cast<std::int64_t>(copied->size())),
                                 name));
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
