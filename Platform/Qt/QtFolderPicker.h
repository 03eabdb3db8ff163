#pragma once

// A modal folder panel: Qt's own file dialog (not the desktop's), in folder
// mode, with several folders selectable at once, starting at home.

#include "Platform/FolderPicker.h"

#include <memory>

class QFileDialog;

class QtFolderPicker final : public FolderPicker {
public:
    std::optional<std::vector<std::filesystem::path>> chooseFolders(const std::string& prompt,
                                                                    const std::string& message) override;

    // The panel, not yet shown.
    static std::unique_ptr<QFileDialog> makeDialog(const std::string& prompt, const std::string& message);
};
