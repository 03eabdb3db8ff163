#include "Services/Shelf/ShelfWorkers.h"

void ShelfWorkers::start(std::function<void()> work) {
    reapFinished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([work = std::move(work), done] {
        work();
        done->store(true);
    });
    workers_.push_back({std::move(thread), std::move(done)});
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
