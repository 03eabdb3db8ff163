#include "Platform/Linux/SessionNotificationBus.h"

#include "Platform/Linux/SdBusReader.h"
#include "Platform/Linux/SessionBusAddress.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr const char* kRules[] = {
    "type='method_call',interface='org.freedesktop.Notifications',member='Notify'",
    "type='method_call',interface='org.gtk.Notifications',member='AddNotification'",
};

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
    std::unique_ptr<SdBusReader> reader;
};

SessionNotificationBus::SessionNotificationBus(std::string address) : address_(std::move(address)) {}

SessionNotificationBus::~SessionNotificationBus() { stop(); }

std::optional<std::string> SessionNotificationBus::start(Handlers handlers) {
    stop();
    const std::string address = address_.empty() ? sessionBusAddress() : address_;
    if (address.empty()) return "there is no session bus";
    const auto failed = [](int r) { return std::string(std::strerror(-r)); };
    sd_bus* made = nullptr;
    int r = sd_bus_new(&made);
    if (r < 0) return failed(r);
    // Closed on every way out but the reader's start, which takes it.
    std::unique_ptr<sd_bus, sd_bus* (*)(sd_bus*)> bus(made, sd_bus_flush_close_unref);
    if ((r = sd_bus_set_address(bus.get(), address.c_str())) < 0) return failed(r);
    sd_bus_set_monitor(bus.get(), 1);
    sd_bus_set_bus_client(bus.get(), 1);
    if ((r = sd_bus_start(bus.get())) < 0) return failed(r);

    sd_bus_message* call = nullptr;
    r = sd_bus_message_new_method_call(bus.get(), &call, "org.freedesktop.DBus", "/org/freedesktop/DBus",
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
    r = sd_bus_call(bus.get(), call, 0, &error, nullptr);
    sd_bus_message_unref(call);
    if (r < 0) {
        std::string reason = error.message ? error.message : failed(r);
        sd_bus_error_free(&error);
        return reason;
    }
    sd_bus_error_free(&error);

    auto onMessage = [call = std::move(handlers.call)](sd_bus_message* message) {
        if (auto decoded = decode(message); decoded && call) call(std::move(*decoded));
    };
    auto reader = SdBusReader::start(bus.release(), std::move(onMessage), std::move(handlers.lost));
    if (!reader) return std::string("cannot start the monitor's thread");
    watch_ = std::make_unique<Watch>();
    watch_->reader = std::move(reader);
    return std::nullopt;
}

void SessionNotificationBus::stop() { watch_.reset(); }
