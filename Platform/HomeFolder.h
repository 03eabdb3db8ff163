#pragma once

// The user's home folder, found the same way everywhere in Korvid.

#include <filesystem>

namespace HomeFolder {

// $HOME when it is set and not empty, else the home folder of our user in the
// user database (read reentrantly, so any thread may ask), else "/".
std::filesystem::path path();

// The folder a file dialog starts in: `proposed` when it is an existing
// folder, else the home folder (so a dialog never opens in the folder
// Korvid was started from). An empty `proposed` means the home folder.
std::filesystem::path startFolder(const std::filesystem::path& proposed);

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share.
std::filesystem::path dataHome();

}  // namespace HomeFolder
