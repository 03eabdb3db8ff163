#include "Platform/Linux/SdBusSessionBusWatch.h"

#include "Platform/Linux/SdBusReader.h"
#include "Platform/Linux/SessionBusAddress.h"

#include <systemd/sd-bus.h>

#include <utility>

struct SdBusSessionBusWatch::State {
    std::unique_ptr<SdBusReader> reader;
};

SdBusSessionBusWatch::SdBusSessionBusWatch(std::function<void()> onLoss, std::string address) {
    if (address.empty()) address = sessionBusAddress();
    if (address.empty()) return;
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) return;
    bool started = sd_bus_set_address(bus, address.c_str()) >= 0;
    if (started) {
        sd_bus_set_bus_client(bus, 1);
        sd_bus_set_exit_on_disconnect(bus, 0);
        started = sd_bus_start(bus) >= 0;
    }
    // Waits for the bus's answer to Hello: a bus that cannot be reached leaves the watch idle.
    const char* name = nullptr;
    if (!started || sd_bus_get_unique_name(bus, &name) < 0) {
        sd_bus_flush_close_unref(bus);
        return;
    }
    // The bus's own messages (NameAcquired, the local Disconnected) need no answer.
    auto reader = SdBusReader::start(bus, nullptr, std::move(onLoss));
    if (!reader) return;
    state_ = std::make_unique<State>();
    state_->reader = std::move(reader);
}

SdBusSessionBusWatch::~SdBusSessionBusWatch() = default;

bool SdBusSessionBusWatch::watching() const { return state_ != nullptr; }
