#pragma once

// Redraws a shelf view after the store changes. The store announces a new
// value before it stores it, so the view reads the store on a later turn of
// the event loop; several changes in one turn make one refresh.

#include "Platform/Cancellable.h"
#include "Platform/Published.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

class ShelfRefresh {
public:
    ShelfRefresh(QObject* owner, std::function<void()> refresh) : owner_(owner), refresh_(std::move(refresh)) {}

    // Anything with a publisher(): a published value of the store, a setting.
    template <typename Source>
    void watch(const Source& source) {
        source.publisher().sink([this](const auto&) { schedule(); }).store(subscriptions_);
    }

    void schedule() {
        if (pending_) return;
        pending_ = true;
        QTimer::singleShot(0, owner_, [this] {
            pending_ = false;
            refresh_();
        });
    }

private:
    QObject* owner_;
    std::function<void()> refresh_;
    bool pending_ = false;
    std::vector<Cancellable> subscriptions_;
};
