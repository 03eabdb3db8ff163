#pragma once

// A scripted notification bus: tests make start() refuse, send calls and
// lose the bus. Sends reach the handlers only while started, like the real
// monitor; `sendEvenWhenStopped` mimics a call already in flight.

#include "Platform/NotificationBus.h"

class FakeNotificationBus final : public NotificationBus {
public:
    std::optional<std::string> start(Handlers h) override {
        ++starts;
        if (refusal) return refusal;
        handlers = std::move(h);
        started = true;
        return std::nullopt;
    }
    void stop() override {
        ++stops;
        started = false;
    }

    void send(NotificationCall call) {
        if (started && handlers.call) handlers.call(std::move(call));
    }
    void sendEvenWhenStopped(NotificationCall call) {
        if (handlers.call) handlers.call(std::move(call));
    }
    void lose() {
        started = false;
        if (handlers.lost) handlers.lost();
    }

    std::optional<std::string> refusal;
    Handlers handlers;
    bool started = false;
    int starts = 0;
    int stops = 0;
};
