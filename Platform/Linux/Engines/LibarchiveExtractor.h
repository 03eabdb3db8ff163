#pragma once

// ArchiveExtractor over libarchive, in-process, ZIP format only. Extraction
// runs on a thread of its own whose working folder (unshared from the rest
// of the process) is the destination, so entry paths stay relative and
// libarchive's SECURE_NODOTDOT, SECURE_SYMLINKS and SECURE_NOABSOLUTEPATHS
// checks apply to every entry. Safe from any thread.

#include "Platform/ArchiveExtractor.h"

#include <cstdint>
#include <functional>
#include <optional>

class LibarchiveExtractor final : public ArchiveExtractor {
public:
    // Free and total bytes of the file system holding a folder.
    struct Space {
        std::uint64_t free = 0;
        std::uint64_t total = 0;
    };
    using SpaceProbe = std::function<std::optional<Space>(const std::filesystem::path&)>;

    // By default the space comes from statvfs.
    explicit LibarchiveExtractor(SpaceProbe probe = {});

    Outcome extractZip(const std::filesystem::path& archive, const std::filesystem::path& destination,
                       const std::function<bool()>& cancelled) override;

private:
    SpaceProbe probe_;
};
