#include "Platform/Linux/UPowerSignals.h"

#include "Platform/Linux/UPowerClient.h"

#include <systemd/sd-bus.h>

#include <string_view>

UPowerSignals::UPowerSignals(MainQueue& mainQueue, std::function<void(Kind)> onSignal)
    : mainQueue_(mainQueue), onSignal_(std::move(onSignal)) {
    const char* service = UPowerClient::kService;
    const char* path = UPowerClient::kPath;
    signals_ = std::make_unique<SystemBusSignals>(
        std::vector<SystemBusSignals::Match>{{service, nullptr, "org.freedesktop.DBus.Properties", "PropertiesChanged"},
                                             {service, path, service, "DeviceAdded"},
                                             {service, path, service, "DeviceRemoved"}},
        [this](sd_bus_message* message) {
            const char* member = sd_bus_message_get_member(message);
            Kind kind = Kind::changed;
            if (member && std::string_view(member) == "DeviceAdded") kind = Kind::deviceAdded;
            if (member && std::string_view(member) == "DeviceRemoved") kind = Kind::deviceRemoved;
            mainQueue_.post([this, alive = alive_.guard(), kind] {
                if (alive) onSignal_(kind);
            });
        },
        SystemBusSignals::LogLines{"power: no system bus, power changes are not seen",
                                   "power: cannot listen to UPower, power changes are not seen"});
}

UPowerSignals::~UPowerSignals() {
    alive_.expire();
    signals_.reset();
}
