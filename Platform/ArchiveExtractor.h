#pragma once

// Extracts archives for the shelf's "Unzip" action.

#include <filesystem>
#include <functional>

class ArchiveExtractor {
public:
    // `failed`: no ZIP archive, a damaged one, or a write error.
    enum class Outcome { extracted, failed, lowDiskSpace, cancelled };

    // The stop point: extraction stops before the free space of the
    // destination's file system would fall below this share of its size.
    static constexpr double kLeastFreeShare = 0.05;

    virtual ~ArchiveExtractor() = default;

    // Extracts the ZIP archive at `archive` into the existing, empty folder
    // `destination`. Entries that would land outside it (a ".." in the path,
    // an absolute path, a path through a symbolic link) are skipped. Any
    // outcome but `extracted` may leave a partial folder for the caller to
    // remove. `cancelled` is asked between entries and between blocks.
    virtual Outcome extractZip(const std::filesystem::path& archive, const std::filesystem::path& destination,
                               const std::function<bool()>& cancelled) = 0;
};
