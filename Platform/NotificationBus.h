#pragma once

// Other applications' notifications as they are sent on the session bus
// (org.freedesktop.Notifications.Notify and org.gtk.Notifications
// AddNotification), watched without taking part in the conversation.
//
// Backends: SessionNotificationBus (Platform/Linux: a monitor connection of
// its own) in the application, FakeNotificationBus in tests. start() and
// stop() belong to one thread; the handlers run on the bus's own thread.

#include "IslandCore/Notifications/NotificationCall.h"

#include <functional>
#include <optional>
#include <string>

class NotificationBus {
public:
    struct Handlers {
        // One decoded call; malformed ones are dropped before.
        std::function<void(NotificationCall)> call;
        // The bus went away; nothing more arrives until the next start().
        std::function<void()> lost;
    };

    virtual ~NotificationBus() = default;

    // Starts watching, replacing an earlier watch. Answers the bus's refusal
    // (why it did not accept the monitor), or none when watching.
    virtual std::optional<std::string> start(Handlers handlers) = 0;
    // Stops watching; no handler runs once it returns.
    virtual void stop() = 0;
};
