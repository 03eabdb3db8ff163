#pragma once

// File-level tools of the shelf's actions that need no engine backend: one
// ZIP archive of many items, and the disk size of a folder.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace ShelfFileTools {

// One archive of all `items` (files or folders) at its top level, made by
// /usr/bin/zip in the folder `shelfFolder`: "<name>.zip" for one item,
// "Archive.zip" for more; items of the same name become "notes.txt",
// "notes 2.txt". The archive is made in a temporary folder "korvid-zip-<UUID>"
// (removed whatever happens) and only then placed. Empty on any failure
// (logged), never a partial archive.
std::vector<std::filesystem::path> zip(const std::vector<std::filesystem::path>& items,
                                       const std::filesystem::path& shelfFolder);

struct FolderSize {
    std::int64_t bytes = 0;  // allocated on disk (st_blocks × 512)
    std::int64_t files = 0;  // regular files
};
// Everything below `folder`, symbolic links not followed and not counted,
// unreadable entries skipped; the folder itself is not counted.
FolderSize folderSize(const std::filesystem::path& folder);

}  // namespace ShelfFileTools
