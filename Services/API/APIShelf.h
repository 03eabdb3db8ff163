#pragma once

// What the local API adds to the shelf. The application gives an adapter
// over ShelfService; tests and the API harness give their own.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ShelfService;

class APIShelf {
public:
    virtual ~APIShelf() = default;
    // Adds a text, a link or files (absolute paths); returns the number of
    // shelf entries added (several files make one batch), 0 for none.
    virtual int64_t add(const std::optional<std::string>& text, const std::optional<std::string>& link,
                        const std::optional<std::vector<std::string>>& files) = 0;

    // The application's shelf. Of the paths, only regular files and folders
    // are handed on: a device, a pipe or a socket is never taken.
    static std::unique_ptr<APIShelf> over(ShelfService& shelf);
    // Adds nothing (while no shelf service runs).
    static std::unique_ptr<APIShelf> closed();

    // The paths that name a regular file or a folder (links followed).
    static std::vector<std::string> regularFilesAndFolders(const std::vector<std::string>& paths);
};
