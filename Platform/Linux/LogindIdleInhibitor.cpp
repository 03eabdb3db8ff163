#include "Platform/Linux/LogindIdleInhibitor.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>

#include <cerrno>

namespace {

constexpr uint64_t kCallTimeoutUsec = 5'000'000;

struct Bus {
    sd_bus* bus = nullptr;
    ~Bus() {
        if (bus) sd_bus_flush_close_unref(bus);
    }
};

}  // namespace

int LogindIdleInhibitor::hold(bool display) {
    release();
    Bus system;
    int r = sd_bus_open_system(&system.bus);
    if (r < 0) return r;
    sd_bus_set_method_call_timeout(system.bus, kCallTimeoutUsec);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    r = sd_bus_call_method(system.bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                           "org.freedesktop.login1.Manager", "Inhibit", &error, &reply, "ssss", kWhat, kWho, kWhy,
                           "block");
    sd_bus_error_free(&error);
    if (r < 0) return r;
    int fd = -1;
    r = sd_bus_message_read(reply, "h", &fd);
    // The descriptor belongs to the message: keep a copy of our own.
    if (r >= 0) {
        fd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        r = fd < 0 ? -errno : 0;
    }
    sd_bus_message_unref(reply);
    if (r < 0) return r;
    lock_.reset(fd);

    if (display) {
        // Optional: not every session has a screen saver service.
        if (sd_bus_open_user(&session_) >= 0) {
            sd_bus_set_method_call_timeout(session_, kCallTimeoutUsec);
            sd_bus_message* answer = nullptr;
            if (sd_bus_call_method(session_, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                   "org.freedesktop.ScreenSaver", "Inhibit", &error, &answer, "ss", kWho, kWhy) >= 0) {
                uint32_t cookie = 0;
                if (sd_bus_message_read(answer, "u", &cookie) >= 0) screenSaverCookie_ = cookie;
            }
            sd_bus_error_free(&error);
            sd_bus_message_unref(answer);
        }
        if (!screenSaverCookie_ && session_) session_ = sd_bus_flush_close_unref(session_);
    }
    return 0;
}

LogindIdleInhibitor::~LogindIdleInhibitor() { release(); }

void LogindIdleInhibitor::release() {
    lock_.reset();
    if (screenSaverCookie_ && session_) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_call_method(session_, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                           "org.freedesktop.ScreenSaver", "UnInhibit", &error, nullptr, "u", *screenSaverCookie_);
        sd_bus_error_free(&error);
    }
    screenSaverCookie_.reset();
    if (session_) session_ = sd_bus_flush_close_unref(session_);
}
