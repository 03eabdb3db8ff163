#pragma once

// Bookmarks: opaque bytes that find a file or folder again later. The shelf
// keeps them with its items and pinned folders and never looks inside.
//
// Backends: InodeBookmarks (Platform/Linux) in the application,
// FakeBookmarks in tests. Safe from any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

class Bookmarks {
public:
    using Data = std::vector<std::uint8_t>;

    struct Resolved {
        std::filesystem::path path;
        // The bookmark still finds the file but should be made again.
        bool stale = false;
    };

    virtual ~Bookmarks() = default;

    // A bookmark of the file or folder at `path`; none when it cannot be made.
    virtual std::optional<Data> make(const std::filesystem::path& path) = 0;
    // Where the bookmark leads now, without asking the user; none when it
    // leads nowhere.
    virtual std::optional<Resolved> resolve(const Data& bookmark) = 0;
    // The path the bookmark was made for, read from the bookmark alone:
    // nothing on disk is looked at, so it names a file since deleted too.
    // None when the bytes are no bookmark.
    virtual std::optional<std::filesystem::path> recordedPath(const Data& bookmark) = 0;
};
