#pragma once

// The file panels of Qt (QFileDialog), filtered to one suffix, starting at
// home. The save panel is Korvid's own (QtSaveDialog): it adds the suffix to a
// name given without one and refuses a file in Korvid's own folders.

#include "Platform/FileChooser.h"

class QtFileChooser final : public FileChooser {
public:
    std::optional<std::filesystem::path> chooseSaveLocation(const std::string& proposedName,
                                                            const std::string& suffix) override;
    std::optional<std::filesystem::path> chooseFileToOpen(const std::string& suffix) override;
};
