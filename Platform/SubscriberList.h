#pragma once

// The subscribers of one subject or published property. Subscribing and
// cancelling are safe from any thread; values are delivered on the sending
// thread, outside the list's lock, to a snapshot of the subscribers, so a
// subscriber may cancel itself or subscribe others while it is being called.
//
// Once cancel() has returned, that subscriber is never called again: a
// cancel from another thread waits for a call of it that is under way (one
// subscriber is called by one thread at a time). So never cancel while
// holding a lock that the subscriber itself takes.

#include "Platform/Cancellable.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

template <typename T>
class SubscriberList : public std::enable_shared_from_this<SubscriberList<T>> {
public:
    using Subscriber = std::function<void(const T&)>;

    Cancellable add(Subscriber subscriber) {
        auto entry = std::make_shared<Entry>(std::move(subscriber));
        {
            std::lock_guard lock(mutex_);
            entries_.push_back(entry);
        }
        std::weak_ptr<SubscriberList> weakSelf = this->weak_from_this();
        return Cancellable([weakSelf, entry] {
            {
                // Waits for a call under way on another thread; on the calling
                // thread itself (a subscriber cancelling itself) it passes.
                std::lock_guard calling(entry->calling);
                entry->active.store(false);
            }
            if (auto self = weakSelf.lock()) self->remove(entry.get());
        });
    }

    void send(const T& value) {
        std::vector<std::shared_ptr<Entry>> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = entries_;
        }
        for (const auto& entry : snapshot) {
            std::lock_guard calling(entry->calling);
            if (entry->active.load()) entry->subscriber(value);
        }
    }

    size_t count() const {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }

private:
    struct Entry {
        explicit Entry(Subscriber s) : subscriber(std::move(s)) {}
        Subscriber subscriber;
        std::atomic<bool> active{true};
        // Held while the subscriber runs; recursive so that it may send to
        // this list again or cancel itself from inside the call.
        std::recursive_mutex calling;
    };

    void remove(const Entry* entry) {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [entry](const auto& e) { return e.get() == entry; });
    }

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
};
