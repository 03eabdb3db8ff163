#pragma once

// Bookmarks as a small versioned record of our own: the file's absolute path
// and its device and inode numbers when the bookmark was made.
//
//   "KVBM" | version 1 | st_dev (8 bytes, little-endian) | st_ino (8) | path bytes
//
// A bookmark resolves while something exists at its path; when that is no
// longer the same inode (the file was replaced in place) it resolves stale,
// so the caller makes a new one. An unprivileged process on Linux cannot
// look a file up by its inode, so a moved or renamed file is not found again.

#include "Platform/Bookmarks.h"

class InodeBookmarks final : public Bookmarks {
public:
    std::optional<Data> make(const std::filesystem::path& path) override;
    std::optional<Resolved> resolve(const Data& bookmark) override;
};
