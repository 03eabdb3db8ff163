#pragma once

// Reports changes of one folder's entries (not of sub-folders): entries that
// appear, are renamed within the folder, go away, or are written to.
//
// Backends: InotifyFolderWatcher (Platform/Linux) in the application,
// FakeFolderWatcher in tests.

#include "IslandCore/Utilities/DownloadSupport.h"
#include "Platform/Cancellable.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class FolderWatcher {
public:
    using Handler = std::function<void(const std::vector<DownloadFolderEvent>&)>;

    virtual ~FolderWatcher() = default;
    // Watches `folder` until the handle goes; `onEvents` runs on the main
    // queue with each batch of changes, never after the handle went. None
    // when the folder cannot be watched.
    virtual std::optional<Cancellable> watch(const std::filesystem::path& folder, Handler onEvents) = 0;
};
