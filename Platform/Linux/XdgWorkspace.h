#pragma once

// Installed applications found the freedesktop way: the entry of an
// application id is applications/<id>.desktop in the first data folder that
// has one, the user's own folder ($XDG_DATA_HOME) before the system's
// ($XDG_DATA_DIRS).

#include "Platform/Workspace.h"

#include <filesystem>
#include <mutex>
#include <vector>

class XdgWorkspace final : public Workspace {
public:
    // Searches `dataFolders` in order (each holds an "applications" folder);
    // `xdgMime` is the program asked for default handlers (tests give their own).
    explicit XdgWorkspace(std::vector<std::filesystem::path> dataFolders,
                          std::filesystem::path xdgMime = "/usr/bin/xdg-mime");

    std::optional<DesktopEntry> application(std::string_view applicationID) override;
    // Every entry directly in the applications folders (as application()
    // finds them: the first folder's entry of an id wins); read again only
    // after a folder's modification time changed.
    std::vector<DesktopEntry> applications() override;
    // The target of /proc/<pid>/exe.
    std::optional<std::string> executableOf(std::int32_t pid) override;
    // The default handler of the URL's scheme, as
    // "xdg-mime query default x-scheme-handler/<scheme>" names it (at most
    // two seconds, however often a signal interrupts the wait), looked up
    // with application().
    std::optional<DesktopEntry> applicationToOpen(const URL& url) override;
    // As "xdg-mime query default <type>" names it (at most two seconds).
    std::optional<DesktopEntry> defaultApplication(std::string_view mimeType) override;

    // $XDG_DATA_HOME (default ~/.local/share), then each folder of
    // $XDG_DATA_DIRS (default /usr/local/share:/usr/share); relative paths
    // are ignored, as the base-directory rules ask.
    static std::vector<std::filesystem::path> dataFoldersFromEnvironment();

private:
    std::vector<std::filesystem::path> folders_;
    std::filesystem::path xdgMime_;
    std::mutex listMutex_;
    std::vector<std::filesystem::file_time_type> listedTimes_;  // guarded by listMutex_
    std::vector<DesktopEntry> listed_;  // guarded by listMutex_
};
