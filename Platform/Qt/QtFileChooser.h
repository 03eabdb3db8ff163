#pragma once

// The file panels of Qt (QFileDialog), filtered to one suffix.

#include "Platform/FileChooser.h"

class QtFileChooser final : public FileChooser {
public:
    std::optional<std::filesystem::path> chooseSaveLocation(const std::string& proposedName,
                                                            const std::string& suffix) override;
    std::optional<std::filesystem::path> chooseFileToOpen(const std::string& suffix) override;
};
