#include "Services/Shell/StoreSaver.h"

#include "Platform/Log.h"

#include <exception>
#include <system_error>
#include <utility>

namespace {

// Runs `job`; a failure (an exception of any kind, such as running out of
// memory while a large store is encoded) is logged and goes no further. The
// file is then as the job left it: a write that did not finish replaces
// nothing (AppPaths::writeJSON, AtomicFile).
void runGuarded(const std::function<void()>& job) {
    const auto logFailure = [](const char* what) {
        // Logging needs memory too: should that fail as well, the failure goes unsaid.
        try {
            Log::app().error("A store's save failed: %{public}s; its file stays as it was", what);
        } catch (...) {
        }
    };
    try {
        job();
    } catch (const std::exception& error) {
        logFailure(error.what());
    } catch (...) {
        logFailure("an exception of an unknown type");
    }
}

}  // namespace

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
    runGuarded(job);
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
        runGuarded(next.job);
        // What the job captured (a copy of a large store) goes before the save counts as done.
        next.job = nullptr;
        next.saving.end();
        lock.lock();
        running_ = false;
        ++saves_;
        changed_.notify_all();
    }
}
