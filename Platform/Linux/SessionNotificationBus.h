#pragma once

// Watches the session bus for notifications with a connection of its own
// (sd-bus) that asks the bus to become a monitor
// (org.freedesktop.DBus.Monitoring.BecomeMonitor) for calls of
// org.freedesktop.Notifications.Notify and org.gtk.Notifications
// AddNotification. The bus decides: a session bus that does not allow
// monitoring refuses, and that refusal is what start() answers. Calls are
// decoded on the monitor's thread; malformed ones are dropped.

#include "Platform/NotificationBus.h"

#include <memory>
#include <thread>

class SessionNotificationBus final : public NotificationBus {
public:
    // `address` is a D-Bus address; empty takes $DBUS_SESSION_BUS_ADDRESS,
    // else unix:path=$XDG_RUNTIME_DIR/bus.
    explicit SessionNotificationBus(std::string address = {});
    ~SessionNotificationBus() override;
    SessionNotificationBus(const SessionNotificationBus&) = delete;
    SessionNotificationBus& operator=(const SessionNotificationBus&) = delete;

    std::optional<std::string> start(Handlers handlers) override;
    void stop() override;

private:
    struct Watch;
    std::string address_;
    std::unique_ptr<Watch> watch_;
};
