#pragma once

// The shelf's background threads (action jobs, missing-file scans, copies).
// Each piece of work runs on a thread of its own; finished threads are
// joined when the next one starts, and the destructor waits for all of them,
// so no work outlives its owner. Main thread only.

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <thread>

class ShelfWorkers {
public:
    ShelfWorkers() = default;
    ~ShelfWorkers() { joinAll(); }
    ShelfWorkers(const ShelfWorkers&) = delete;
    ShelfWorkers& operator=(const ShelfWorkers&) = delete;

    void start(std::function<void()> work);
    void joinAll();
    // Threads started and not yet joined.
    std::size_t count() const { return workers_.size(); }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void reapFinished();

    std::list<Worker> workers_;
};
