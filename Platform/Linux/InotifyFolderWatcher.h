#pragma once

// Folder changes from inotify, read on a thread per watch and posted to the
// main queue in batches. A rename inside the folder arrives as one event
// (the two halves are paired by their cookie); a half without its partner is
// a move into or out of the folder.

#include "Platform/FolderWatcher.h"
#include "Platform/MainQueue.h"

class InotifyFolderWatcher final : public FolderWatcher {
public:
    explicit InotifyFolderWatcher(MainQueue& mainQueue) : mainQueue_(mainQueue) {}
    std::optional<Cancellable> watch(const std::filesystem::path& folder, Handler onEvents) override;

private:
    MainQueue& mainQueue_;
};
