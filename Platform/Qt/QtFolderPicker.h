#pragma once

// A modal folder panel: Qt's own file dialog (not the desktop's), in folder
// mode, with several folders selectable at once.

#include "Platform/FolderPicker.h"

class QtFolderPicker final : public FolderPicker {
public:
    std::optional<std::vector<std::filesystem::path>> chooseFolders(const std::string& prompt, const std::string& message) override;
};
