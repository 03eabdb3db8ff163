#include "Platform/Linux/SessionNotificationBus.h"

#include "Platform/Linux/UniqueFd.h"

#include <systemd/sd-bus.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr const char* kRules[] = {
    "type='method_call',interface='org.freedesktop.Notifications',member='Notify'",
    "type='method_call',interface='org.gtk.Notifications',member='AddNotification'",
};

std::string sessionAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::string("unix:path=") + runtime + "/bus";
    return {};
}

bool is(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Reads a{sv} entries, calling `entry(key, message)` positioned at each
// variant's contents (which it may read or skip). False when malformed.
template <typename Entry>
bool readDictionary(sd_bus_message* m, Entry entry) {
    if (sd_bus_message_enter_container(m, 'a', "{sv}") <= 0) return false;
    int r;
    while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
        const char* key = nullptr;
        if (sd_bus_message_read_basic(m, 's', &key) < 0) return false;
        const char* contents = nullptr;
        if (sd_bus_message_peek_type(m, nullptr, &contents) < 0 || !contents) return false;
        if (sd_bus_message_enter_container(m, 'v', contents) < 0) return false;
        bool read = false;
        if (std::strcmp(contents, "s") == 0) {
            const char* value = nullptr;
            if (sd_bus_message_read_basic(m, 's', &value) < 0) return false;
            entry(key, value);
            read = true;
        }
        if (!read && sd_bus_message_skip(m, contents) < 0) return false;
        if (sd_bus_message_exit_container(m) < 0) return false;  // variant
        if (sd_bus_message_exit_container(m) < 0) return false;  // entry
    }
    if (r < 0) return false;
    return sd_bus_message_exit_container(m) >= 0;
}

std::optional<NotificationCall> decodeNotify(sd_bus_message* m) {
    NotificationCall call;
    call.kind = NotificationCall::Kind::freedesktop;
    const char *appName = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    uint32_t replaces = 0;
    if (sd_bus_message_read(m, "susss", &appName, &replaces, &icon, &summary, &body) < 0) return std::nullopt;
    if (sd_bus_message_skip(m, "as") < 0) return std::nullopt;
    std::optional<std::string> entry;
    if (!readDictionary(m, [&](const char* key, const char* value) {
            if (is(key, "desktop-entry") && value) entry = value;
        }))
        return std::nullopt;
    call.appName = appName ? appName : "";
    call.appIcon = icon ? icon : "";
    call.summary = summary ? summary : "";
    call.body = body ? body : "";
    call.desktopEntry = entry;
    return call;
}

std::optional<NotificationCall> decodeAddNotification(sd_bus_message* m) {
    NotificationCall call;
    call.kind = NotificationCall::Kind::gtk;
    const char *appID = nullptr, *id = nullptr;
    if (sd_bus_message_read(m, "ss", &appID, &id) < 0) return std::nullopt;
    if (!readDictionary(m, [&](const char* key, const char* value) {
            if (is(key, "title") && value) call.summary = value;
            if (is(key, "body") && value) call.body = value;
        }))
        return std::nullopt;
    if (appID && *appID) call.desktopEntry = std::string(appID);
    call.appName = appID ? appID : "";
    return call;
}

std::optional<NotificationCall> decode(sd_bus_message* m) {
    uint8_t type = 0;
    if (sd_bus_message_get_type(m, &type) < 0 || type != SD_BUS_MESSAGE_METHOD_CALL) return std::nullopt;
    const char* interface = sd_bus_message_get_interface(m);
    const char* member = sd_bus_message_get_member(m);
    if (is(interface, "org.freedesktop.Notifications") && is(member, "Notify") &&
        is(sd_bus_message_get_signature(m, true), "susssasa{sv}i"))
        return decodeNotify(m);
    if (is(interface, "org.gtk.Notifications") && is(member, "AddNotification") &&
        is(sd_bus_message_get_signature(m, true), "ssa{sv}"))
        return decodeAddNotification(m);
    return std::nullopt;
}

}  // namespace

struct SessionNotificationBus::Watch {
    sd_bus* bus = nullptr;
    UniqueFd wake;
    Handlers handlers;
    std::thread thread;

    ~Watch() {
        if (thread.joinable()) {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(wake.get(), &one, sizeof one);
            thread.join();
        }
        if (bus) sd_bus_flush_close_unref(bus);
    }

    void run() {
        while (true) {
            sd_bus_message* message = nullptr;
            const int r = sd_bus_process(bus, &message);
            if (r < 0) {
                if (handlers.lost) handlers.lost();
                return;
            }
            if (message) {
                if (auto call = decode(message); call && handlers.call) handlers.call(std::move(*call));
                sd_bus_message_unref(message);
            }
            if (r > 0) continue;
            const int events = sd_bus_get_events(bus);
            if (events < 0) {
                if (handlers.lost) handlers.lost();
                return;
            }
            uint64_t until = 0;
            int timeout = -1;
            if (sd_bus_get_timeout(bus, &until) >= 0 && until != std::numeric_limits<uint64_t>::max()) timeout = 100;
            pollfd fds[2] = {{sd_bus_get_fd(bus), static_cast<short>(events), 0}, {wake.get(), POLLIN, 0}};
            if (::poll(fds, 2, timeout) < 0 && errno != EINTR) {
                if (handlers.lost) handlers.lost();
                return;
            }
            if (fds[1].revents) return;
        }
    }
};

SessionNotificationBus::SessionNotificationBus(std::string address) : address_(std::move(address)) {}

SessionNotificationBus::~SessionNotificationBus() { stop(); }

std::optional<std::string> SessionNotificationBus::start(Handlers handlers) {
    stop();
    const std::string address = address_.empty() ? sessionAddress() : address_;
    if (address.empty()) return "there is no session bus";
    auto watch = std::make_unique<Watch>();
    const auto failed = [](int r) { return std::string(std::strerror(-r)); };
    int r = sd_bus_new(&watch->bus);
    if (r < 0) return failed(r);
    if ((r = sd_bus_set_address(watch->bus, address.c_str())) < 0) return failed(r);
    sd_bus_set_monitor(watch->bus, 1);
    sd_bus_set_bus_client(watch->bus, 1);
    if ((r = sd_bus_start(watch->bus)) < 0) return failed(r);

    sd_bus_message* call = nullptr;
    r = sd_bus_message_new_method_call(watch->bus, &call, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus.Monitoring", "BecomeMonitor");
    if (r < 0) return failed(r);
    r = sd_bus_message_open_container(call, 'a', "s");
    for (const char* rule : kRules)
        if (r >= 0) r = sd_bus_message_append_basic(call, 's', rule);
    if (r >= 0) r = sd_bus_message_close_container(call);
    if (r >= 0) r = sd_bus_message_append(call, "u", uint32_t{0});
    if (r < 0) {
        sd_bus_message_unref(call);
        return failed(r);
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    r = sd_bus_call(watch->bus, call, 0, &error, nullptr);
    sd_bus_message_unref(call);
    if (r < 0) {
        std::string reason = error.message ? error.message : failed(r);
        sd_bus_error_free(&error);
        return reason;
    }
    sd_bus_error_free(&error);

    watch->wake = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!watch->wake.valid()) return failed(-errno);
    watch->handlers = std::move(handlers);
    Watch* raw = watch.get();
    watch->thread = std::thread([raw] { raw->run(); });
    watch_ = std::move(watch);
    return std::nullopt;
}

void SessionNotificationBus::stop() { watch_.reset(); }
