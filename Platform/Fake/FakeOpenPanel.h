#pragma once

// An open panel that gives the test's answer and records what it offered.

#include "Platform/OpenPanel.h"

#include <functional>

class FakeOpenPanel final : public OpenPanel {
public:
    std::optional<std::filesystem::path> chooseFile(const std::string& message,
                                                    const std::vector<std::string>& extensions) override {
        ++shown;
        lastMessage = message;
        lastExtensions = extensions;
        if (whileShown) whileShown();
        return answer;
    }
    std::optional<std::filesystem::path> chooseFileIn(const std::filesystem::path& folder, const std::string& message,
                                                      const std::vector<std::string>& extensions) override {
        lastFolder = folder;
        return chooseFile(message, extensions);
    }

    std::optional<std::filesystem::path> answer;  // none: cancelled
    std::function<void()> whileShown;  // runs while the panel is up
    int shown = 0;
    std::string lastMessage;
    std::vector<std::string> lastExtensions;
    std::filesystem::path lastFolder;  // where chooseFileIn started
};
