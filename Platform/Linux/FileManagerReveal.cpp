#include "Platform/Linux/FileManagerReveal.h"

#include "IslandCore/Foundation/URL.h"

#include <systemd/sd-bus.h>

namespace FileManagerReveal {

bool showItem(const std::filesystem::path& file) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return false;
    sd_bus_set_method_call_timeout(bus, 5'000'000);
    const std::string uri = URL::fileURL(file).absoluteString();
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int r =
        sd_bus_call_method(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems", &error, nullptr, "ass", 1, uri.c_str(), "");
    sd_bus_error_free(&error);
    sd_bus_flush_close_unref(bus);
    return r >= 0;
}

}  // namespace FileManagerReveal
