#pragma once

// An observable property like Published<T>, for a value too large to copy at
// every change (the notes with their texts): modify() changes the stored value
// in place and then announces it. A subscriber reading value() during such a
// delivery sees the changed value; set() keeps Published's order (announced
// first, stored after). A new subscriber receives the current value at once.
//
// set(), modify() and value() belong to the main queue; subscribing and
// cancelling are safe from any thread.
//
//   InPlacePublished<std::vector<Note>> notes;
//   notes.modify([](std::vector<Note>& list) { list[0].text += "x"; });

#include "Platform/Publisher.h"
#include "Platform/SubscriberList.h"

#include <memory>
#include <utility>

template <typename T>
class InPlacePublished {
public:
    InPlacePublished() : core_(std::make_shared<Core>(T{})) {}
    explicit InPlacePublished(T initial) : core_(std::make_shared<Core>(std::move(initial))) {}

    InPlacePublished(const InPlacePublished&) = delete;
    InPlacePublished& operator=(const InPlacePublished&) = delete;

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

private:
    struct Core {
        explicit Core(T v) : value(std::move(v)), list(std::make_shared<SubscriberList<T>>()) {}
        T value;
        std::shared_ptr<SubscriberList<T>> list;
    };
    std::shared_ptr<Core> core_;
};
