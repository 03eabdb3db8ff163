#pragma once

// Lets the user choose one file in a modal panel.
//
// Backends: QtOpenPanel (Platform/Qt) in the application, FakeOpenPanel in
// tests. Main thread only.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class OpenPanel {
public:
    virtual ~OpenPanel() = default;

    // Runs the panel modally with `message` saying what the file is for;
    // only files with one of `extensions` ("lrc", "txt") are offered. The
    // chosen file, or none when the user cancelled.
    virtual std::optional<std::filesystem::path> chooseFile(const std::string& message,
                                                            const std::vector<std::string>& extensions) = 0;
};
