#pragma once

// Lets the user pick an installed application by its desktop entry, for the
// settings that keep lists of applications (the clipboard's excluded apps,
// the profile rules' frontmost apps): the open panel starts in the last of
// the applications folders that exists and offers ".desktop" files; the
// answer is the entry's desktop-file id.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class OpenPanel;

class ApplicationPicker {
public:
    // `applicationFolders`: the folders that hold desktop entries
    // ($XDG_DATA_HOME/applications, then the system's), in that order.
    ApplicationPicker(OpenPanel* panel, std::vector<std::filesystem::path> applicationFolders);

    // False without a panel: there is nothing to ask with.
    bool available() const { return panel_ != nullptr; }
    // The desktop-file id of the chosen entry; none when the user cancelled,
    // the file is not a desktop entry, or there is no panel.
    std::optional<std::string> choose() const;
    std::optional<std::string> operator()() const { return choose(); }

    // The "applications" folder of each data folder, in the same order.
    static std::vector<std::filesystem::path> applicationFolders(const std::vector<std::filesystem::path>& dataFolders);

private:
    OpenPanel* panel_;
    std::vector<std::filesystem::path> folders_;
};
