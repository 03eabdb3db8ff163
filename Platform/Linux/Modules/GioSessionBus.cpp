#include "Platform/Linux/Modules/GioSessionBus.h"

#include "Platform/Linux/SessionBusAddress.h"

#include <gio/gio.h>

#include <mutex>

bool GioSessionBus::takeShared() {
    static std::mutex mutex;
    // Kept (one reference) for the life of the process: GIO hands the same
    // connection to every later g_bus_get of the session bus.
    static GDBusConnection* shared = nullptr;
    const std::lock_guard lock(mutex);
    if (shared) return true;
    if (sessionBusAddress().empty()) return false;
    shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (shared) g_dbus_connection_set_exit_on_close(shared, FALSE);
    return shared != nullptr;
}
