#include "Platform/Linux/Modules/GioSessionBus.h"

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

bool sessionBusIsKnown() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    std::error_code ignored;
    return std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", ignored);
}

}  // namespace

bool GioSessionBus::takeShared() {
    static std::mutex mutex;
    // Kept (one reference) for the life of the process: GIO hands the same
    // connection to every later g_bus_get of the session bus.
    static GDBusConnection* shared = nullptr;
    const std::lock_guard lock(mutex);
    if (shared) return true;
    if (!sessionBusIsKnown()) return false;
    shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (shared) g_dbus_connection_set_exit_on_close(shared, FALSE);
    return shared != nullptr;
}
