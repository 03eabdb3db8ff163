#include "Services/Shelf/ShelfWorkers.h"

#include "Platform/Log.h"

#include <system_error>

void ShelfWorkers::start(std::function<void()> work) {
    reapFinished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto shared = std::make_shared<std::function<void()>>(std::move(work));
    try {
        std::thread thread([shared, done] {
            (*shared)();
            done->store(true);
        });
        workers_.push_back({std::move(thread), std::move(done)});
    } catch (const std::system_error& error) {
        // Out of threads: the work still has to happen, here and now.
        Log::app().error("Could not start a shelf thread: %{public}s", error.what());
        (*shared)();
    }
}

void ShelfWorkers::joinAll() {
    for (auto& worker : workers_)
        if (worker.thread.joinable()) worker.thread.join();
    workers_.clear();
}

void ShelfWorkers::reapFinished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}
