#pragma once

// Lets the user choose folders in a modal panel.
//
// Backends: QtFolderPicker (Platform/Qt) in the application,
// FakeFolderPicker in tests. Main thread only.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class FolderPicker {
public:
    virtual ~FolderPicker() = default;

    // Runs the panel modally: `prompt` titles its default button, `message`
    // says what the folders are for. Several folders may be chosen. Returns
    // them in the panel's order, or none when the user cancelled.
    virtual std::optional<std::vector<std::filesystem::path>> chooseFolders(const std::string& prompt,
                                                                            const std::string& message) = 0;
};
