#pragma once

// A workspace that records what it was asked to open.

#include "Platform/Workspace.h"

#include <vector>

class FakeWorkspace final : public Workspace {
public:
    bool openFile(const std::filesystem::path& path) override {
        openedFiles.push_back(path);
        return true;
    }
    bool openURL(const URL& url) override {
        openedURLs.push_back(url.absoluteString());
        return true;
    }

    std::vector<std::filesystem::path> openedFiles;
    std::vector<std::string> openedURLs;
};
