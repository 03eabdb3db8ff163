#pragma once

// A modal file panel: Qt's own file dialog (not the desktop's), one existing
// file, filtered by extension, starting in the folder given or at home.

#include "Platform/OpenPanel.h"

class QtOpenPanel final : public OpenPanel {
public:
    std::optional<std::filesystem::path> chooseFile(const std::string& message,
                                                    const std::vector<std::string>& extensions) override;
    std::optional<std::filesystem::path> chooseFileIn(const std::filesystem::path& folder, const std::string& message,
                                                      const std::vector<std::string>& extensions) override;
};
