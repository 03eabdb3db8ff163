#include "nowplaying-adapter/common/SerialQueue.h"

#include <utility>

SerialQueue::SerialQueue() {
    abi_.dispatch = &SerialQueue::dispatchFromFramework;
    abi_.owner = this;
}

SerialQueue::~SerialQueue() { stop(); }

void SerialQueue::dispatchFromFramework(void* owner, void (*work)(void*), void* context) {
    static_cast<SerialQueue*>(owner)->async([work, context] { work(context); });
}

void SerialQueue::async(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            items_.push_back(std::move(work));
            wake_.notify_one();
            return;
        }
    }
    work();
}

void SerialQueue::start() {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { serve(); });
}

void SerialQueue::runForever() { serve(); }

void SerialQueue::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        wake_.notify_all();
    }
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
    // Whatever is still queued (nobody served it) runs here, so no work item
    // and the context it owns is lost.
    std::deque<std::function<void()>> rest;
    {
        std::lock_guard lock(mutex_);
        rest.swap(items_);
    }
    for (auto& item : rest) item();
}

void SerialQueue::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !items_.empty(); });
        if (items_.empty()) return;  // stopping and drained
        auto item = std::move(items_.front());
        items_.pop_front();
        lock.unlock();
        item();
        lock.lock();
    }
}
