#pragma once

// Answers each panel with what the test set (none: cancelled) and records
// what was asked.

#include "Platform/FileChooser.h"

#include <vector>

class FakeFileChooser final : public FileChooser {
public:
    std::optional<std::filesystem::path> chooseSaveLocation(const std::string& proposedName,
                                                            const std::string& suffix) override {
        proposedNames.push_back(proposedName);
        suffixes.push_back(suffix);
        return saveAnswer;
    }
    std::optional<std::filesystem::path> chooseFileToOpen(const std::string& suffix) override {
        suffixes.push_back(suffix);
        return openAnswer;
    }

    std::optional<std::filesystem::path> saveAnswer;
    std::optional<std::filesystem::path> openAnswer;
    std::vector<std::string> proposedNames;
    std::vector<std::string> suffixes;
};
