#pragma once

// Modal file panels: choosing where to save a file, and choosing files or
// folders to open.
//
// Backends: QtFilePanels (Platform/Qt, Qt's own file dialog) in the
// application, FakeFilePanels in tests. Main thread only.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class FilePanels {
public:
    virtual ~FilePanels() = default;

    // A save panel proposing `proposedName` in the user's documents folder
    // and offering files of `extension` (without the dot). The chosen path,
    // or none when the user cancelled.
    virtual std::optional<std::filesystem::path> chooseSaveLocation(const std::string& proposedName,
                                                                    const std::string& extension) = 0;

    // An open panel starting in `folder` in which several files and folders
    // may be chosen; `prompt` titles its default button. Empty when the user
    // cancelled.
    virtual std::vector<std::filesystem::path> chooseItems(const std::filesystem::path& folder,
                                                           const std::string& prompt) = 0;
};
