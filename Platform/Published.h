#pragma once

// An observable property. set() announces the new value to every subscriber
// first and stores it afterwards, so a subscriber that reads value() during
// its delivery still sees the old value; code that needs the stored value
// subscribes through receiveOn(main queue). A new subscriber receives the
// current value at once. modify() is for a value too large to copy at every
// change: it changes the stored value in place and then announces it, so a
// subscriber reading value() during that delivery sees the changed value.
//
// set(), modify() and value() belong to the main queue; subscribing and cancelling are
// safe from any thread.
//
//   Published<bool> isOpen{false};
//   isOpen.set(true);
//   Cancellable c = isOpen.sink([](bool open) { ... });   // called with false... then true

#include "Platform/Publisher.h"
#include "Platform/SubscriberList.h"

#include <memory>
#include <utility>

template <typename T>
class Published {
public:
    Published() : core_(std::make_shared<Core>(T{})) {}
    explicit Published(T initial) : core_(std::make_shared<Core>(std::move(initial))) {}

    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& value() const { return core_->value; }

    void set(T newValue) {
        core_->list->send(newValue);
        core_->value = std::move(newValue);
    }

    template <typename Change>
    void modify(Change&& change) {
        change(core_->value);
        core_->list->send(core_->value);
    }

    Publisher<T> publisher() const {
        auto core = core_;
        return Publisher<T>([core](typename Publisher<T>::Subscriber subscriber) {
            auto target = std::make_shared<typename Publisher<T>::Subscriber>(std::move(subscriber));
            Cancellable c = core->list->add([target](const T& v) { (*target)(v); });
            (*target)(core->value);
            return c;
        });
    }

    [[nodiscard]] Cancellable sink(typename Publisher<T>::Subscriber subscriber) const {
        return publisher().sink(std::move(subscriber));
    }

    size_t subscriberCount() const { return core_->list->count(); }

private:
    struct Core {
        explicit Core(T v) : value(std::move(v)), list(std::make_shared<SubscriberList<T>>()) {}
        T value;
        std::shared_ptr<SubscriberList<T>> list;
    };
    std::shared_ptr<Core> core_;
};
