#pragma once

// Bookmarks as a small versioned record of our own: the file's absolute path
// and its device and inode numbers when the bookmark was made.
//
//   "KVBM" | version 1 | st_dev (8 bytes, little-endian) | st_ino (8) | path bytes
//
// A bookmark resolves while something exists at its path; when that is no
// longer the same inode (the file was replaced in place) it resolves stale,
// so the caller makes a new one. When nothing is at the path any more, the
// file is looked for by its device and inode among the entries of its own
// folder (a rename) and of the trash folders (moved to the Trash); found
// there, the bookmark resolves stale to the new place. An unprivileged
// process on Linux cannot look a file up by its inode anywhere else, so a
// file moved to another folder is not found again.

#include "Platform/Bookmarks.h"

#include <vector>

class InodeBookmarks final : public Bookmarks {
public:
    // Searches the user's Trash (userTrash()).
    InodeBookmarks();
    explicit InodeBookmarks(std::vector<std::filesystem::path> trashFolders);

    // The folder of the files in the user's Trash: $XDG_DATA_HOME/Trash/files,
    // ~/.local/share/Trash/files by default.
    static std::filesystem::path userTrash();

    std::optional<Data> make(const std::filesystem::path& path) override;
    std::optional<Resolved> resolve(const Data& bookmark) override;
    // The path in the record, whatever is there now.
    std::optional<std::filesystem::path> recordedPath(const Data& bookmark) override;

private:
    std::vector<std::filesystem::path> trashFolders_;
};
