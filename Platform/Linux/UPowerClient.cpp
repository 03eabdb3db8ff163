#include "Platform/Linux/UPowerClient.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

constexpr uint64_t kCallTimeoutUsec = 5'000'000;
constexpr const char* kDeviceInterface = "org.freedesktop.UPower.Device";

struct MessageRef {
    sd_bus_message* message = nullptr;
    ~MessageRef() { sd_bus_message_unref(message); }
};

int call(sd_bus* bus, const char* path, const char* interface, const char* member, MessageRef& reply,
         const char* argument = nullptr) {
    MessageRef request;
    int r = sd_bus_message_new_method_call(bus, &request.message, UPowerClient::kService, path, interface, member);
    if (r < 0) return r;
    if (argument && (r = sd_bus_message_append(request.message, "s", argument)) < 0) return r;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    r = sd_bus_call(bus, request.message, kCallTimeoutUsec, &error, &reply.message);
    sd_bus_error_free(&error);
    return r;
}

// Reads one variant value into `device` when its name is one we use; skips it otherwise.
int readProperty(sd_bus_message* m, const char* name, PowerDevice& device) {
    const char* contents = nullptr;
    char type = 0;
    int r = sd_bus_message_peek_type(m, &type, &contents);
    if (r < 0) return r;
    const auto is = [name](const char* wanted) { return std::strcmp(name, wanted) == 0; };
    const auto isString = contents && std::strcmp(contents, "s") == 0;
    if (contents && std::strcmp(contents, "u") == 0 && (is("Type") || is("State"))) {
        uint32_t value = 0;
        if ((r = sd_bus_message_read(m, "v", "u", &value)) < 0) return r;
        (is("Type") ? device.type : device.state) = value;
    } else if (contents && std::strcmp(contents, "b") == 0 && is("PowerSupply")) {
        int value = 0;
        if ((r = sd_bus_message_read(m, "v", "b", &value)) < 0) return r;
        device.powerSupply = value != 0;
    } else if (contents && std::strcmp(contents, "d") == 0 && (is("Energy") || is("EnergyFull") || is("Percentage"))) {
        double value = 0;
        if ((r = sd_bus_message_read(m, "v", "d", &value)) < 0) return r;
        (is("Energy") ? device.energy : is("EnergyFull") ? device.energyFull : device.percentage) = value;
    } else if (isString && (is("Model") || is("Serial") || is("NativePath"))) {
        const char* value = nullptr;
        if ((r = sd_bus_message_read(m, "v", "s", &value)) < 0) return r;
        (is("Model") ? device.model : is("Serial") ? device.serial : device.nativePath) = value ? value : "";
    } else {
        return sd_bus_message_skip(m, "v");
    }
    return 0;
}

int readDevice(sd_bus* bus, const std::string& path, PowerDevice& device) {
    MessageRef reply;
    int r = call(bus, path.c_str(), "org.freedesktop.DBus.Properties", "GetAll", reply, kDeviceInterface);
    if (r < 0) return r;
    device.path = path;
    if ((r = sd_bus_message_enter_container(reply.message, 'a', "{sv}")) < 0) return r;
    while ((r = sd_bus_message_enter_container(reply.message, 'e', "sv")) > 0) {
        const char* name = nullptr;
        if ((r = sd_bus_message_read(reply.message, "s", &name)) < 0) return r;
        if ((r = readProperty(reply.message, name, device)) < 0) return r;
        if ((r = sd_bus_message_exit_container(reply.message)) < 0) return r;
    }
    if (r < 0) return r;
    return sd_bus_message_exit_container(reply.message);
}

}  // namespace

UPowerClient::~UPowerClient() {
    if (bus_) sd_bus_flush_close_unref(bus_);
}

int UPowerClient::connect() {
    if (bus_ && sd_bus_is_open(bus_) > 0) return 0;
    if (bus_) bus_ = sd_bus_flush_close_unref(bus_);
    const int r = sd_bus_open_system(&bus_);
    if (r >= 0) sd_bus_set_method_call_timeout(bus_, kCallTimeoutUsec);
    return r;
}

UPowerClient::Result UPowerClient::read() {
    int r = connect();
    if (r < 0) return {std::nullopt, r};
    Snapshot snapshot;
    {
        int onBattery = 0;
        sd_bus_error error = SD_BUS_ERROR_NULL;
        r = sd_bus_get_property_trivial(bus_, kService, kPath, kService, "OnBattery", &error, 'b', &onBattery);
        sd_bus_error_free(&error);
        if (r < 0) return {std::nullopt, r};
        snapshot.onBattery = onBattery != 0;
    }
    MessageRef reply;
    if ((r = call(bus_, kPath, kService, "EnumerateDevices", reply)) < 0) return {std::nullopt, r};
    std::vector<std::string> paths;
    if ((r = sd_bus_message_enter_container(reply.message, 'a', "o")) < 0) return {std::nullopt, r};
    const char* path = nullptr;
    while ((r = sd_bus_message_read(reply.message, "o", &path)) > 0) paths.emplace_back(path);
    if (r < 0) return {std::nullopt, r};
    for (const auto& devicePath : paths) {
        PowerDevice device;
        // A device that went away between the two calls is left out.
        if (readDevice(bus_, devicePath, device) >= 0) snapshot.devices.push_back(std::move(device));
    }
    return {std::move(snapshot), 0};
}

bool UPowerClient::isRunning() {
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0) return false;
    sd_bus_set_method_call_timeout(bus, kCallTimeoutUsec);
    int onBattery = 0;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int r = sd_bus_get_property_trivial(bus, kService, kPath, kService, "OnBattery", &error, 'b', &onBattery);
    sd_bus_error_free(&error);
    sd_bus_flush_close_unref(bus);
    return r >= 0;
}
