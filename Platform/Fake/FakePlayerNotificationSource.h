#pragma once

// Notifications posted by the test, delivered at once to every observer.

#include "Platform/PlayerNotificationSource.h"

#include <map>
#include <memory>

class FakePlayerNotificationSource final : public PlayerNotificationSource {
public:
    Cancellable observe(Handler handler) override {
        const int64_t id = ++nextID_;
        ++observeCalls_;
        (*handlers_)[id] = std::move(handler);
        return Cancellable([handlers = handlers_, id] { handlers->erase(id); });
    }

    void post(const PlayerNotificationSupport::Source& source, const nlohmann::json& info) {
        auto current = *handlers_;  // a handler may cancel observers
        for (auto& [id, handler] : current) handler(source, info);
    }

    size_t observerCount() const { return handlers_->size(); }
    int64_t observeCalls() const { return observeCalls_; }

private:
    std::shared_ptr<std::map<int64_t, Handler>> handlers_ = std::make_shared<std::map<int64_t, Handler>>();
    int64_t nextID_ = 0;
    int64_t observeCalls_ = 0;
};
