#include "Features/Settings/ApplicationPicker.h"

#include "IslandCore/Foundation/DesktopEntry.h"
#include "IslandCore/Settings/FeaturePagesSupport.h"
#include "Platform/OpenPanel.h"
#include "Services/Shell/AppResources.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace {

std::optional<DesktopEntry> readEntry(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return DesktopEntry::parse(text);
}

}  // namespace

ApplicationPicker::ApplicationPicker(OpenPanel* panel, std::vector<std::filesystem::path> applicationFolders)
    : panel_(panel), folders_(std::move(applicationFolders)) {}

std::optional<std::string> ApplicationPicker::choose() const {
    if (!panel_) return std::nullopt;
    std::filesystem::path start;
    for (const std::filesystem::path& folder : folders_) {
        std::error_code error;
        if (std::filesystem::is_directory(folder, error)) start = folder;
    }
    const std::optional<std::filesystem::path> chosen =
        panel_->chooseFileIn(start, AppResources::localized("Choose an application"), {"desktop"});
    if (!chosen || !readEntry(*chosen)) return std::nullopt;
    return FeaturePagesSupport::desktopFileID(*chosen, folders_);
}

std::vector<std::filesystem::path> ApplicationPicker::applicationFolders(
    const std::vector<std::filesystem::path>& dataFolders) {
    std::vector<std::filesystem::path> folders;
    folders.reserve(dataFolders.size());
    for (const std::filesystem::path& data : dataFolders) folders.push_back(data / "applications");
    return folders;
}
