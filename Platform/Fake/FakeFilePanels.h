#pragma once

// File panels that give the test's answers and record what they were asked.

#include "Platform/FilePanels.h"

#include <functional>

class FakeFilePanels final : public FilePanels {
public:
    std::optional<std::filesystem::path> chooseSaveLocation(const std::string& proposedName,
                                                            const std::string& extension) override {
        ++saveShown;
        lastProposedName = proposedName;
        lastExtension = extension;
        if (whileShown) whileShown();
        return saveAnswer;
    }

    std::vector<std::filesystem::path> chooseItems(const std::filesystem::path& folder,
                                                   const std::string& prompt) override {
        ++openShown;
        lastFolder = folder;
        lastPrompt = prompt;
        if (whileShown) whileShown();
        return openAnswer;
    }

    std::optional<std::filesystem::path> saveAnswer;  // none: cancelled
    std::vector<std::filesystem::path> openAnswer;  // empty: cancelled
    std::function<void()> whileShown;
    int saveShown = 0;
    int openShown = 0;
    std::string lastProposedName;
    std::string lastExtension;
    std::filesystem::path lastFolder;
    std::string lastPrompt;
};
