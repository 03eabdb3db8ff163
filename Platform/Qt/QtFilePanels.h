#pragma once

// Modal file panels on Qt's own file dialog (not the desktop's), kept above
// the island; the save panel refuses a file in Korvid's own folders
// (QtSaveDialog).

#include "Platform/FilePanels.h"

#include <memory>

class QFileDialog;
class QtSaveDialog;

class QtFilePanels final : public FilePanels {
public:
    std::optional<std::filesystem::path> chooseSaveLocation(const std::string& proposedName,
                                                            const std::string& extension) override;
    std::vector<std::filesystem::path> chooseItems(const std::filesystem::path& folder,
                                                   const std::string& prompt) override;

    // The panels, not yet shown.
    static std::unique_ptr<QtSaveDialog> makeSaveDialog(const std::string& proposedName, const std::string& extension);
    static std::unique_ptr<QFileDialog> makeOpenDialog(const std::filesystem::path& folder, const std::string& prompt);
};
