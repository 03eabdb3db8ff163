#pragma once

// A publisher without a current value: subscribers receive what is sent
// after they subscribed. Copies share the same subscribers.

#include "Platform/Publisher.h"
#include "Platform/SubscriberList.h"

#include <memory>

template <typename T>
class Subject {
public:
    Subject() : list_(std::make_shared<SubscriberList<T>>()) {}

    void send(const T& value) const { list_->send(value); }

    Publisher<T> publisher() const {
        auto list = list_;
        return Publisher<T>([list](typename Publisher<T>::Subscriber s) { return list->add(std::move(s)); });
    }

    [[nodiscard]] Cancellable sink(typename Publisher<T>::Subscriber subscriber) const {
        return list_->add(std::move(subscriber));
    }

    size_t subscriberCount() const { return list_->count(); }

private:
    std::shared_ptr<SubscriberList<T>> list_;
};
