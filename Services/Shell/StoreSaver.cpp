#include "Services/Shell/StoreSaver.h"

#include "Platform/Log.h"

#include <system_error>
#include <utility>

StoreSaver::~StoreSaver() {
    {
        std::unique_lock lock(mutex_);
        // Every save handed over is written before the store goes.
        changed_.wait(lock, [this] { return !pending_ && !running_; });
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void StoreSaver::save(std::function<void()> job) {
    OwnSaves::Scope saving;
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { run(); });
            } catch (const std::system_error& error) {
                Log::app().error("No thread for saving: %{public}s; saving on this one", error.what());
            }
        }
        if (thread_.joinable()) {
            pending_.emplace(Pending{std::move(job), std::move(saving)});
            changed_.notify_all();
            return;
        }
    }
    // Without a thread of its own the save runs here and now.
    job();
    std::lock_guard lock(mutex_);
    ++saves_;
}

void StoreSaver::flush() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !pending_ && !running_; });
}

int StoreSaver::saves() const {
    std::lock_guard lock(mutex_);
    return saves_;
}

void StoreSaver::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
        if (!pending_) return;
        Pending next = std::move(*pending_);
        pending_.reset();
        running_ = true;
        lock.unlock();
        next.job();
        next.saving.end();
        lock.lock();
        running_ = false;
        ++saves_;
        changed_.notify_all();
    }
}
