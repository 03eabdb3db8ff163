#pragma once

// A folder pinned as a shelf destination: where its bookmark leads, or, when
// it leads nowhere (the folder was deleted, its disk is not there), the path
// the bookmark was made for, marked missing.

#include <filesystem>

struct ShelfPinnedFolder {
    std::filesystem::path folder;
    bool missing = false;

    friend bool operator==(const ShelfPinnedFolder&, const ShelfPinnedFolder&) = default;
};
