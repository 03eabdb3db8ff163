#pragma once

// A folder panel that gives the test's answer and records what it showed.

#include "Platform/FolderPicker.h"

#include <functional>

class FakeFolderPicker final : public FolderPicker {
public:
    std::optional<std::vector<std::filesystem::path>> chooseFolders(const std::string& prompt,
                                                                    const std::string& message) override {
        ++shown;
        lastPrompt = prompt;
        lastMessage = message;
        if (whileShown) whileShown();
        return answer;
    }

    std::optional<std::vector<std::filesystem::path>> answer;  // none: cancelled
    std::function<void()> whileShown;
    int shown = 0;
    std::string lastPrompt;
    std::string lastMessage;
};
