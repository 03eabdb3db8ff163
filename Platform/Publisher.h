#pragma once

// A stream of values that can be subscribed to, with the operators the
// application uses. A Publisher is a recipe: every sink() builds its own chain
// of operator state, and the returned Cancellable ends that chain.
//
//   Cancellables bag;
//   settings.islandWidth.publisher()
//       .removeDuplicates()
//       .dropFirst()
//       .debounce(0.2, queue)
//       .sink([this](double width) { relayout(width); })
//       .store(bag);
//
// Values are delivered on the thread that sends them, except after
// debounce() and receiveOn(), which deliver on the given main queue.

#include "Platform/Cancellable.h"
#include "Platform/MainQueue.h"
#include "Platform/WorkItem.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

template <typename T>
class Publisher {
public:
    using Output = T;
    using Subscriber = std::function<void(const T&)>;
    using SubscribeFunction = std::function<Cancellable(Subscriber)>;

    explicit Publisher(SubscribeFunction subscribe) : subscribe_(std::move(subscribe)) {}

    [[nodiscard]] Cancellable sink(Subscriber subscriber) const { return subscribe_(std::move(subscriber)); }

    // Each value transformed by `transform`.
    template <typename F>
    auto map(F transform) const {
        using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
        auto upstream = *this;
        return Publisher<U>([upstream, transform](typename Publisher<U>::Subscriber downstream) mutable {
            return upstream.sink([transform, downstream](const T& value) mutable { downstream(transform(value)); });
        });
    }

    // Skips a value equal to the one delivered just before it.
    Publisher removeDuplicates() const {
        return removeDuplicates([](const T& a, const T& b) { return a == b; });
    }

    template <typename Equal>
    Publisher removeDuplicates(Equal equal) const {
        auto upstream = *this;
        return Publisher([upstream, equal](Subscriber downstream) {
            auto last = std::make_shared<std::optional<T>>();
            return upstream.sink([last, equal, downstream](const T& value) {
                if (*last && equal(**last, value)) return;
                *last = value;
                downstream(value);
            });
        });
    }

    // Skips the first `count` values (for a published property, the current
    // value that a new subscriber receives at once).
    Publisher dropFirst(int64_t count = 1) const {
        auto upstream = *this;
        return Publisher([upstream, count](Subscriber downstream) {
            auto remaining = std::make_shared<int64_t>(count);
            return upstream.sink([remaining, downstream](const T& value) {
                if (*remaining > 0) {
                    --*remaining;
                    return;
                }
                downstream(value);
            });
        });
    }

    // Delivers the latest value once `seconds` have passed without a newer
    // one, on `queue`.
    Publisher debounce(double seconds, MainQueue& queue) const {
        auto upstream = *this;
        MainQueue* q = &queue;
        return Publisher([upstream, seconds, q](Subscriber downstream) {
            struct State {
                std::mutex mutex;
                std::optional<T> latest;
                WorkItem pending;
                bool active = true;
            };
            auto state = std::make_shared<State>();
            auto target = std::make_shared<Subscriber>(std::move(downstream));
            auto fire = [state, target] {
                std::optional<T> value;
                {
                    std::lock_guard lock(state->mutex);
                    if (!state->active || !state->latest) return;
                    value = std::move(state->latest);
                    state->latest.reset();
                }
                (*target)(*value);
            };
            auto inner = std::make_shared<Cancellable>(upstream.sink([state, q, seconds, fire](const T& value) {
                std::lock_guard lock(state->mutex);
                if (!state->active) return;
                state->latest = value;
                state->pending.cancel();
                state->pending = q->postAfter(seconds, fire);
            }));
            return Cancellable([state, inner] {
                inner->cancel();
                std::lock_guard lock(state->mutex);
                state->active = false;
                state->pending.cancel();
                state->latest.reset();
            });
        });
    }

    // Delivers each value asynchronously on `queue` (a hop even when the value
    // was sent on the main queue itself). Nothing is delivered after cancel.
    Publisher receiveOn(MainQueue& queue) const {
        auto upstream = *this;
        MainQueue* q = &queue;
        return Publisher([upstream, q](Subscriber downstream) {
            auto active = std::make_shared<std::atomic<bool>>(true);
            auto target = std::make_shared<Subscriber>(std::move(downstream));
            auto inner = std::make_shared<Cancellable>(upstream.sink([active, q, target](const T& value) {
                q->post([active, target, value] {
                    if (active->load()) (*target)(value);
                });
            }));
            return Cancellable([active, inner] {
                active->store(false);
                inner->cancel();
            });
        });
    }

    // receiveOn(MainQueue::shared()).
    Publisher receiveOnMain() const { return receiveOn(MainQueue::shared()); }

private:
    SubscribeFunction subscribe_;
};

namespace PublisherSupport {
template <typename... Ts, size_t... I>
Cancellable subscribeAll(const std::tuple<Publisher<Ts>...>& upstreams, const std::shared_ptr<std::mutex>& mutex,
                         const std::shared_ptr<std::tuple<std::optional<Ts>...>>& latest,
                         std::function<void(const std::tuple<Ts...>&)> downstream, std::index_sequence<I...>) {
    auto inner = std::make_shared<std::vector<Cancellable>>();
    auto target = std::make_shared<std::function<void(const std::tuple<Ts...>&)>>(std::move(downstream));
    auto emitIfComplete = [mutex, latest, target] {
        std::optional<std::tuple<Ts...>> combined;
        {
            std::lock_guard lock(*mutex);
            if ((std::get<I>(*latest).has_value() && ...)) combined.emplace(*std::get<I>(*latest)...);
        }
        if (combined) (*target)(*combined);
    };
    (inner->push_back(std::get<I>(upstreams).sink([mutex, latest, emitIfComplete](const Ts& value) {
        {
            std::lock_guard lock(*mutex);
            std::get<I>(*latest) = value;
        }
        emitIfComplete();
    })),
     ...);
    return Cancellable([inner] { inner->clear(); });
}
}  // namespace PublisherSupport

// The latest value of every upstream, as a tuple, each time any of them
// delivers, once all of them have delivered at least once.
template <typename... Ts>
Publisher<std::tuple<Ts...>> combineLatest(Publisher<Ts>... upstreams) {
    static_assert(sizeof...(Ts) >= 2, "combineLatest needs at least two publishers");
    std::tuple<Publisher<Ts>...> all{std::move(upstreams)...};
    return Publisher<std::tuple<Ts...>>([all](std::function<void(const std::tuple<Ts...>&)> downstream) {
        auto mutex = std::make_shared<std::mutex>();
        auto latest = std::make_shared<std::tuple<std::optional<Ts>...>>();
        return PublisherSupport::subscribeAll<Ts...>(all, mutex, latest, downstream, std::index_sequence_for<Ts...>{});
    });
}

// Every value of every upstream, as it comes.
template <typename T, typename... Rest>
Publisher<T> merge(Publisher<T> first, Rest... rest) {
    static_assert((std::is_same_v<Rest, Publisher<T>> && ...), "merge needs publishers of one type");
    std::vector<Publisher<T>> all{std::move(first), std::move(rest)...};
    return Publisher<T>([all](typename Publisher<T>::Subscriber downstream) {
        auto inner = std::make_shared<std::vector<Cancellable>>();
        auto target = std::make_shared<typename Publisher<T>::Subscriber>(std::move(downstream));
        for (const auto& upstream : all) inner->push_back(upstream.sink([target](const T& v) { (*target)(v); }));
        return Cancellable([inner] { inner->clear(); });
    });
}
