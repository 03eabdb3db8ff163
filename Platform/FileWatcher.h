#pragma once

// Tells when entries inside watched folders change: an entry created or
// moved in, a file written or closed after writing. Each watch covers the
// entries directly inside one folder (not deeper). Events come in batches on
// the main queue; when the system lost events, a batch carries an overflow
// event, after which anything watched may have changed.
//
// Backends: InotifyFileWatcher (Platform/Linux) in the application,
// FakeFileWatcher in tests. Main queue only.

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class FileWatcher {
public:
    struct Event {
        // The entry that changed; empty for an overflow.
        std::filesystem::path path;
        bool isDirectory = false;
        // Events were lost.
        bool overflow = false;

        friend bool operator==(const Event&, const Event&) = default;
    };
    using Handler = std::function<void(const std::vector<Event>& events)>;
    // Makes a watcher that hands its batches to `handler` on the main queue.
    using Factory = std::function<std::unique_ptr<FileWatcher>(Handler handler)>;

    virtual ~FileWatcher() = default;

    // Starts watching the entries of `folder`. False when it cannot be
    // watched (missing, not a folder, no permission, the system's limit).
    // Watching a folder twice changes nothing.
    virtual bool watch(const std::filesystem::path& folder) = 0;
};
