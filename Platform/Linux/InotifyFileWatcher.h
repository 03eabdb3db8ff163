#pragma once

// FileWatcher over inotify. A thread of its own waits on the inotify
// descriptor and posts each batch of events to the main queue; a watch
// reports IN_CREATE, IN_MOVED_TO, IN_MODIFY and IN_CLOSE_WRITE of the
// folder's entries, and IN_Q_OVERFLOW becomes an overflow event. Nothing is
// delivered after destruction.

#include "Platform/AliveToken.h"
#include "Platform/FileWatcher.h"
#include "Platform/Linux/UniqueFd.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

class MainQueue;

class InotifyFileWatcher final : public FileWatcher {
public:
    InotifyFileWatcher(MainQueue& queue, Handler handler);
    ~InotifyFileWatcher() override;
    InotifyFileWatcher(const InotifyFileWatcher&) = delete;
    InotifyFileWatcher& operator=(const InotifyFileWatcher&) = delete;

    bool watch(const std::filesystem::path& folder) override;

    // Makes InotifyFileWatchers on `queue`.
    static Factory factory(MainQueue& queue);

private:
    void run();

    MainQueue& queue_;
    Handler handler_;
    UniqueFd inotify_;
    UniqueFd wake_;
    std::mutex mutex_;
    std::map<int, std::filesystem::path> folders_;  // by watch descriptor
    AliveToken alive_;
    std::thread thread_;
};
