#pragma once

// When a store that waits for a quiet moment writes its file: `quietDelay`
// seconds after its last change, but never later than kLongestWait seconds
// after the first change that is not saved yet, however often changes come.
// A single change waits the quiet delay; changes that never pause (copies
// every half second, typing) reach the disk every kLongestWait seconds
// while they come, so a kill loses at most that much.
//
// The store calls changed() at every change and cancel() when it saves by
// itself (a flush) or is going; the save handed to changed() runs on the
// main queue, and a store's own save calling cancel() there does no harm.
// Main queue only.
//
//   saveWork_.changed(queue_, kSaveDelay, [this, alive] { if (alive) flush(); });
//   …
//   bool flush() { saveWork_.cancel(); … write … }

#include "IslandCore/Foundation/Date.h"
#include "Platform/WorkItem.h"

#include <functional>
#include <optional>

class MainQueue;

class SaveSchedule {
public:
    // Seconds from the first change not yet saved to its save, at the most.
    static constexpr double kLongestWait = 5.0;

    SaveSchedule() = default;
    ~SaveSchedule() { cancel(); }
    SaveSchedule(const SaveSchedule&) = delete;
    SaveSchedule& operator=(const SaveSchedule&) = delete;

    // A change not yet saved: `save` runs on `queue` `quietDelay` seconds
    // from now, or kLongestWait seconds after the first change since the
    // last save (or cancel()) if that comes sooner; a save armed earlier
    // gives way to it.
    void changed(MainQueue& queue, double quietDelay, std::function<void()> save);
    // Nothing waits to be saved: the save armed last does not run, and the
    // next change starts a new wait.
    void cancel();

private:
    WorkItem work_;
    // The first change not yet saved; none while everything is.
    std::optional<Date> firstChange_;
};
