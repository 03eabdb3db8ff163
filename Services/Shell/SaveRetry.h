#pragma once

// A store's change stays unsaved until a write of it succeeds. Every store
// that keeps a file tells its SaveRetry how each save ended: a failed save
// (a full disk, a home over its quota) is made again by itself, after a pause
// that grows with each failure in a row (WriteFailures::retryPause: 2, 4, 8,
// then every 10 s), until one succeeds; so once there is room again, the
// store's latest state reaches the disk within the longest pause, with no
// other change needed. The quit makes a save still owed at once (flush()):
// one more try, and the quit goes on whatever it gives. A failed try never
// harms the file on disk (the writes are atomic), and the log says once that
// the file cannot be written and once that it was written again
// (WriteFailures, through the writers).
//
// `again` is the store's own save: it writes the store as it is when it
// runs (not as it was when the failed save began) and tells the outcome to
// saved() again. A save made meanwhile for a change (or any other reason)
// takes the place of the one armed: its outcome is what counts. A store that
// writes on another thread tells the outcome once it is known, on the main
// queue.
//
//   void ShelfService::save() {
//       saveRetry_.saved(store_.write(json, now), queue, [this, alive] { if (alive) save(); });
//   }
//   ShelfService::~ShelfService() { saveRetry_.flush(); … }
//
// Main queue only.

#include "Platform/WorkItem.h"

#include <functional>

class MainQueue;

class SaveRetry {
public:
    SaveRetry() = default;
    // A retry still armed does not run.
    ~SaveRetry() { work_.cancel(); }
    SaveRetry(const SaveRetry&) = delete;
    SaveRetry& operator=(const SaveRetry&) = delete;

    // The outcome of a save of the store. `written`: on disk; the store
    // owes nothing and the pauses start again from the first. Otherwise
    // `again` runs on `queue` after the next pause, unless another outcome
    // comes first. Answers `written`.
    bool saved(bool written, MainQueue& queue, std::function<void()> again);
    // For the quit: a save still owed is made now, once, rather than after
    // its pause. Answers whether the store owes nothing afterwards (a store
    // that writes on another thread owes its save until it is told the
    // outcome).
    bool flush();
    // Whether the store's last save failed: its state is not on disk yet.
    bool owed() const { return failures_ > 0; }
    // The failures in a row so far.
    int failures() const { return failures_; }
    // The retry armed does not run; what is owed stays owed (the store goes,
    // or saves at once by itself).
    void cancel();

private:
    WorkItem work_;
    std::function<void()> again_;
    int failures_ = 0;
};
