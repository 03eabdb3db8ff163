#include "Platform/Linux/SessionBusAddress.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

std::string sessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
        if (address == kHiddenSessionBus) return {};
        return address;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return {};
    const std::filesystem::path socket = std::filesystem::path(runtime) / "bus";
    std::error_code ignored;
    if (!std::filesystem::is_socket(socket, ignored)) return {};
    return "unix:path=" + socket.string();
}
