#pragma once

// Lets the user choose one file to save to or to open, in a modal panel
// that offers only files of one type.
//
// Backends: QtFileChooser (Platform/Qt) in the application,
// FakeFileChooser in tests. Main thread only.

#include <filesystem>
#include <optional>
#include <string>

class FileChooser {
public:
    virtual ~FileChooser() = default;

    // `suffix` is the one file type offered ("json"). None when the user cancelled.
    virtual std::optional<std::filesystem::path> chooseSaveLocation(const std::string& proposedName,
                                                                    const std::string& suffix) = 0;
    virtual std::optional<std::filesystem::path> chooseFileToOpen(const std::string& suffix) = 0;
};
