#pragma once

// A handle that ends something (a subscription, a timer, an observer) when it
// is cancelled or destroyed. Move-only; cancelling twice is harmless.
//
//   Cancellable c = store.isOpen.publisher().sink([](bool open) { ... });
//   c.cancel();            // or let it go out of scope

#include <functional>
#include <utility>
#include <vector>

class Cancellable {
public:
    Cancellable() = default;
    explicit Cancellable(std::function<void()> onCancel) : onCancel_(std::move(onCancel)) {}

    Cancellable(Cancellable&& other) noexcept : onCancel_(std::exchange(other.onCancel_, nullptr)) {}
    Cancellable& operator=(Cancellable&& other) noexcept {
        if (this != &other) {
            cancel();
            onCancel_ = std::exchange(other.onCancel_, nullptr);
        }
        return *this;
    }
    Cancellable(const Cancellable&) = delete;
    Cancellable& operator=(const Cancellable&) = delete;

    ~Cancellable() { cancel(); }

    void cancel() {
        if (auto f = std::exchange(onCancel_, nullptr)) f();
    }

    // True until cancelled (a default-constructed handle is never active).
    bool isActive() const { return static_cast<bool>(onCancel_); }

    // Moves this handle into a bag whose lifetime bounds the subscription.
    void store(std::vector<Cancellable>& bag) && { bag.push_back(std::move(*this)); }

private:
    std::function<void()> onCancel_;
};

// The usual owner of several subscriptions: everything in it ends with it.
using Cancellables = std::vector<Cancellable>;
