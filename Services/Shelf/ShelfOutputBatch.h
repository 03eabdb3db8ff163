#pragma once

// The files and folders one action run writes into the shelf's folder.
//
// Each output is created exclusively (O_EXCL, or mkdir) under the wished
// name made unique against the folder's entries ("/" and ":" become "-",
// " 2", " 3", … before the extension); a name another writer takes at the
// same moment moves on to the next one. Outputs the run does not keep are
// removed when the batch ends, so a failed or cancelled run leaves nothing
// behind in the folder.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

class ShelfOutputBatch {
public:
    explicit ShelfOutputBatch(std::filesystem::path folder);
    ~ShelfOutputBatch();
    ShelfOutputBatch(const ShelfOutputBatch&) = delete;
    ShelfOutputBatch& operator=(const ShelfOutputBatch&) = delete;

    // A new empty file; none when the folder cannot be written.
    std::optional<std::filesystem::path> createFile(std::string_view wishedName);
    // A new empty folder; none when it cannot be made.
    std::optional<std::filesystem::path> createFolder(std::string_view wishedName);
    // Removes one output now (with its contents, for a folder).
    void discard(const std::filesystem::path& output);
    // Keeps every output still held; returns them in the order they were made.
    std::vector<std::filesystem::path> keep();

private:
    template <typename Create>
    std::optional<std::filesystem::path> create(std::string_view wishedName, Create&& create);

    std::filesystem::path folder_;
    std::vector<std::filesystem::path> outputs_;
};
