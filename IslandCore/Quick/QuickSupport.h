#pragma once

// The rules of the quick section that need no system: titles of pinned
// files, moving an item, the wrapping grid of tiles and the user's folders
// named in user-dirs.dirs.

#include "IslandCore/Quick/QuickItem.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QuickSupport {

// The title of a pinned location: the entry's Name= for a desktop entry
// (`entryName`, when it has one), else the last path component with its extension.
std::string fileTitle(const std::filesystem::path& path, const std::optional<std::string>& entryName);

// Exchanges the first item equal to `item` with the one `offset` places away
// (clamped to the ends). False when no item is equal to it.
bool move(std::vector<QuickItem>& items, const QuickItem& item, int offset);

// The folder a user-dirs.dirs line sets for `key` ("XDG_PICTURES_DIR"),
// "$HOME/" expanded with `home`; none when the key is not set or the value is
// neither "$HOME/…" nor an absolute path.
std::optional<std::filesystem::path> userDirectory(std::string_view userDirsText, std::string_view key,
                                                   const std::filesystem::path& home);

// The wrapping grid of the full view: columns of `itemWidth` with `spacing`
// between columns and rows, filled row by row from the left.
struct GridFlow {
    double spacing = 6;
    double itemWidth = 64;

    static constexpr double kUnproposedWidth = 400;

    // Columns that fit `width` (at least one); a missing or non-finite width counts as 400.
    int columns(std::optional<double> width) const;
    // Width and height of `count` tiles of `rowHeight`.
    struct Size {
        double width = 0;
        double height = 0;
    };
    Size measure(std::optional<double> width, int count, double rowHeight) const;
    // Top-left corner of tile `index` within bounds of `width` starting at (0, 0).
    struct Point {
        double x = 0;
        double y = 0;
    };
    Point place(double width, int index, double rowHeight) const;
};

}  // namespace QuickSupport
