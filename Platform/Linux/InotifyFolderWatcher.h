#pragma once

// Folder changes from inotify, read on a thread per watch and posted to the
// main queue in batches. A rename inside the folder arrives as one event
// (the two halves are paired by their cookie); a half without its partner is
// a move into or out of the folder.

#include "Platform/FolderWatcher.h"
#include "Platform/MainQueue.h"

#include <cstdint>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// Turns inotify records into folder events, read by read. The kernel queues
// a rename's two halves one after the other, so a read may end between them:
// a "moved from" that has no partner at the end of a read is held back, and
// the next read pairs it (a rename) or flush() gives it up (a move out).
class InotifyEventDecoder {
public:
    // The events of one read's records; `length` bytes at `records`.
    std::vector<DownloadFolderEvent> decode(const char* records, ssize_t length);
    // Whether a half is held back for the next read.
    bool holding() const { return !held_.empty(); }
    // The held halves, as moves out of the folder.
    std::vector<DownloadFolderEvent> flush();

private:
    std::map<std::uint32_t, std::string> held_;  // cookie → name
};

class InotifyFolderWatcher final : public FolderWatcher {
public:
    explicit InotifyFolderWatcher(MainQueue& mainQueue) : mainQueue_(mainQueue) {}
    std::optional<Cancellable> watch(const std::filesystem::path& folder, Handler onEvents) override;

private:
    MainQueue& mainQueue_;
};
