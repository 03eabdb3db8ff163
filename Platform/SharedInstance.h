#pragma once

// One process-wide instance of a type, given by App/ at start-up (or by a
// test) and looked up at the moment it is used.
//
//   class MainQueue : public SharedInstance<MainQueue> { ... };
//
//   // App/ (or a test): installed for the life of `mainQueueShared`, then the
//   // previous one is back.
//   QtMainQueue mainQueue;
//   ScopedShared<MainQueue> mainQueueShared(mainQueue);
//
//   // Anyone: the installed one, asked again at every use.
//   MainQueue::shared().post(...);
//
// While nothing is installed, shared() answers T::unavailable() when T
// declares one (a do-nothing stand-in: no applications, no forecast); otherwise it
// stops the process with a message naming T, since using such a type before
// App/ made it is a programming error. Never keep the reference shared()
// returns beyond the call: what App/ installs it also removes at quit.

#include <atomic>
#include <concepts>

namespace SharedInstanceSupport {
[[noreturn]] void stopMissing(const char* what);

template <typename T>
concept HasStandIn = requires {
    { T::unavailable() } -> std::same_as<T&>;
};
}  // namespace SharedInstanceSupport

template <typename T>
class SharedInstance {
public:
    static T& shared() {
        if (T* instance = current_.load(std::memory_order_acquire)) return *instance;
        if constexpr (SharedInstanceSupport::HasStandIn<T>)
            return T::unavailable();
        else
            SharedInstanceSupport::stopMissing(__PRETTY_FUNCTION__);
    }

    // The installed instance, or null.
    static T* installed() noexcept { return current_.load(std::memory_order_acquire); }

    // Installs `instance` (null removes it) and returns the one it replaces.
    static T* setShared(T* instance) noexcept { return current_.exchange(instance, std::memory_order_acq_rel); }

protected:
    SharedInstance() = default;
    ~SharedInstance() = default;

private:
    inline static std::atomic<T*> current_{nullptr};
};

// Installs an instance as T's shared one for its own lifetime, then puts back
// what was there before. Declare it right after the instance, so the instance
// is removed before it is destroyed.
template <typename T>
class [[nodiscard]] ScopedShared {
public:
    explicit ScopedShared(T& instance) : previous_(T::setShared(&instance)) {}
    ~ScopedShared() { T::setShared(previous_); }
    ScopedShared(const ScopedShared&) = delete;
    ScopedShared& operator=(const ScopedShared&) = delete;

private:
    T* previous_;
};
