#include "Platform/Linux/UPowerSignals.h"

#include "Platform/Linux/UPowerClient.h"
#include "Platform/Log.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdint>

UPowerSignals::UPowerSignals(MainQueue& mainQueue, std::function<void(Kind)> onSignal)
    : mainQueue_(mainQueue), onSignal_(std::move(onSignal)) {
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { run(); });
}

UPowerSignals::~UPowerSignals() {
    alive_->store(false);
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] auto written = write(wakeFd_, &one, sizeof one);
    }
    if (thread_.joinable()) thread_.join();
    if (wakeFd_ >= 0) close(wakeFd_);
}

bool UPowerSignals::isListening() {
    state_.wait(0);
    return state_.load() == 1;
}

void UPowerSignals::run() {
    sd_bus* bus = nullptr;
    const auto fail = [this](const char* line) {
        Log::app().info(line);
        state_.store(-1);
        state_.notify_all();
    };
    if (wakeFd_ < 0 || sd_bus_open_system(&bus) < 0) {
        if (bus) sd_bus_unref(bus);
        fail("power: no system bus, power changes are not seen");
        return;
    }
    auto handler = [](sd_bus_message* message, void* userdata, sd_bus_error*) -> int {
        auto* self = static_cast<UPowerSignals*>(userdata);
        const char* member = sd_bus_message_get_member(message);
        Kind kind = Kind::changed;
        if (member && std::string_view(member) == "DeviceAdded") kind = Kind::deviceAdded;
        if (member && std::string_view(member) == "DeviceRemoved") kind = Kind::deviceRemoved;
        auto alive = self->alive_;
        self->mainQueue_.post([self, alive, kind] {
            if (alive->load()) self->onSignal_(kind);
        });
        return 0;
    };
    sd_bus_slot* slots[3] = {};
    const bool matched =
        sd_bus_match_signal(bus, &slots[0], UPowerClient::kService, nullptr, "org.freedesktop.DBus.Properties",
                            "PropertiesChanged", handler, this) >= 0 &&
        sd_bus_match_signal(bus, &slots[1], UPowerClient::kService, UPowerClient::kPath, UPowerClient::kService,
                            "DeviceAdded", handler, this) >= 0 &&
        sd_bus_match_signal(bus, &slots[2], UPowerClient::kService, UPowerClient::kPath, UPowerClient::kService,
                            "DeviceRemoved", handler, this) >= 0;
    if (!matched) {
        for (auto* slot : slots) sd_bus_slot_unref(slot);
        sd_bus_unref(bus);
        fail("power: cannot listen to UPower, power changes are not seen");
        return;
    }
    state_.store(1);
    state_.notify_all();
    while (alive_->load()) {
        int r = sd_bus_process(bus, nullptr);
        if (r < 0) break;
        if (r > 0) continue;
        pollfd fds[2] = {{sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)), 0}, {wakeFd_, POLLIN, 0}};
        uint64_t timeoutUsec = 0;
        int timeoutMs = -1;
        if (sd_bus_get_timeout(bus, &timeoutUsec) >= 0 && timeoutUsec != UINT64_MAX) timeoutMs = 1000;
        if (poll(fds, 2, timeoutMs) < 0) continue;
        if (fds[1].revents) break;
    }
    for (auto* slot : slots) sd_bus_slot_unref(slot);
    sd_bus_flush_close_unref(bus);
}
