#pragma once

// File-level tools of the shelf's actions that need no engine backend: one
// ZIP archive of many items, the disk size of a folder, and file copies.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace ShelfFileTools {

// One archive of all `items` (files or folders) at its top level, made by
// /usr/bin/zip in the folder `shelfFolder`: "<name>.zip" for one item,
// "Archive.zip" for more; items of the same name become "notes.txt",
// "notes 2.txt". The archive is made in a temporary folder "korvid-zip-<UUID>"
// (removed whatever happens) and only then placed; the placed archive must
// end in a complete ZIP directory listing every item. Empty on any failure
// (logged), never a partial archive. `cancelled` (may be empty) is asked
// while zip runs: a yes stops zip's process group and gives an empty list.
std::vector<std::filesystem::path> zip(const std::vector<std::filesystem::path>& items,
                                       const std::filesystem::path& shelfFolder,
                                       const std::function<bool()>& cancelled = {});

// The number of entries the ZIP archive at `path` lists in its central
// directory, when the file ends in a well-formed end record whose directory
// lies within the file; none for anything else (a truncated archive, say).
std::optional<std::int64_t> zipEntryCount(const std::filesystem::path& path);

struct FolderSize {
    std::int64_t bytes = 0;  // allocated on disk (st_blocks × 512)
    std::int64_t files = 0;  // regular files
};
// Everything below `folder`, symbolic links not followed and not counted,
// unreadable entries skipped; the folder itself is not counted. A yes from
// `cancelled` (may be empty; asked every 256 entries) stops the count where
// it is.
FolderSize folderSize(const std::filesystem::path& folder, const std::function<bool()>& cancelled = {});

}  // namespace ShelfFileTools
