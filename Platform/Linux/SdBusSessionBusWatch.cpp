#include "Platform/Linux/SdBusSessionBusWatch.h"

#include "Platform/Linux/SdBusReader.h"
#include "Platform/Linux/SessionBusAddress.h"

#include <systemd/sd-bus.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

struct SdBusSessionBusWatch::State {
    std::mutex mutex;
    std::condition_variable settled;
    // Whether the bus answered in time; none while the reader still waits.
    std::optional<bool> answered;
    // Last, so that it stops before the rest goes.
    std::unique_ptr<SdBusReader> reader;
};

SdBusSessionBusWatch::SdBusSessionBusWatch(std::function<void()> onLoss, std::string address, double answerTimeout) {
    if (address.empty()) address = sessionBusAddress();
    if (address.empty()) return;
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) return;
    // Connects and sends the Hello without waiting for the bus: a socket
    // nobody listens on fails here, and the answer is the reader's to wait for.
    bool started = sd_bus_set_address(bus, address.c_str()) >= 0;
    if (started) {
        sd_bus_set_bus_client(bus, 1);
        sd_bus_set_exit_on_disconnect(bus, 0);
        started = sd_bus_start(bus) >= 0;
    }
    if (!started) {
        sd_bus_close_unref(bus);
        return;
    }
    auto state = std::make_unique<State>();
    SdBusReader::Answer answer{answerTimeout, [raw = state.get()](bool answered) {
                                   {
                                       const std::lock_guard lock(raw->mutex);
                                       raw->answered = answered;
                                   }
                                   raw->settled.notify_all();
                               }};
    // The bus's own messages (NameAcquired, the local Disconnected) need no answer.
    state->reader = SdBusReader::start(bus, nullptr, std::move(onLoss), std::move(answer));
    if (state->reader) state_ = std::move(state);
}

SdBusSessionBusWatch::~SdBusSessionBusWatch() = default;

bool SdBusSessionBusWatch::watching() const {
    if (!state_) return false;
    std::unique_lock lock(state_->mutex);
    state_->settled.wait(lock, [this] { return state_->answered.has_value(); });
    return *state_->answered;
}
