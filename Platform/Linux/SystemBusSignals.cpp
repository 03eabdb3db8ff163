#include "Platform/Linux/SystemBusSignals.h"

#include "Platform/Log.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdint>

SystemBusSignals::SystemBusSignals(std::vector<Match> matches, std::function<void(sd_bus_message*)> onMessage,
                                   LogLines lines, Bus bus)
    : matches_(std::move(matches)), onMessage_(std::move(onMessage)), lines_(lines), bus_(bus) {
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { run(); });
}

SystemBusSignals::~SystemBusSignals() {
    running_.store(false);
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] auto written = write(wakeFd_, &one, sizeof one);
    }
    if (thread_.joinable()) thread_.join();
    if (wakeFd_ >= 0) close(wakeFd_);
}

bool SystemBusSignals::isListening() const {
    state_.wait(0);
    return state_.load() == 1;
}

void SystemBusSignals::run() {
    const auto settle = [this](int state) {
        state_.store(state);
        state_.notify_all();
    };
    sd_bus* bus = nullptr;
    // The session bus is only the one the environment names: none is started here.
    const int opened = bus_ == Bus::system ? sd_bus_open_system(&bus) : sd_bus_open_user(&bus);
    if (wakeFd_ < 0 || opened < 0) {
        if (bus) sd_bus_unref(bus);
        Log::app().info(lines_.noBus);
        settle(-1);
        return;
    }
    auto handler = [](sd_bus_message* message, void* userdata, sd_bus_error*) -> int {
        static_cast<SystemBusSignals*>(userdata)->onMessage_(message);
        return 0;
    };
    std::vector<sd_bus_slot*> slots(matches_.size(), nullptr);
    bool matched = true;
    for (size_t i = 0; i < matches_.size() && matched; ++i) {
        const Match& m = matches_[i];
        matched = sd_bus_match_signal(bus, &slots[i], m.sender, m.path, m.interface, m.member, handler, this) >= 0;
    }
    if (matched) {
        settle(1);
        while (running_.load()) {
            const int r = sd_bus_process(bus, nullptr);
            if (r < 0) break;
            if (r > 0) continue;
            pollfd fds[2] = {{sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)), 0}, {wakeFd_, POLLIN, 0}};
            uint64_t timeoutUsec = 0;
            int timeoutMs = -1;
            if (sd_bus_get_timeout(bus, &timeoutUsec) >= 0 && timeoutUsec != UINT64_MAX) timeoutMs = 1000;
            if (poll(fds, 2, timeoutMs) < 0) continue;
            if (fds[1].revents) break;
        }
    } else {
        Log::app().info(lines_.noMatch);
    }
    settle(-1);
    for (sd_bus_slot* slot : slots) sd_bus_slot_unref(slot);
    sd_bus_flush_close_unref(bus);
}
