#include "Platform/Linux/SdBusSessionBusWatch.h"

#include "Platform/Linux/UniqueFd.h"

#include <systemd/sd-bus.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// The session bus the environment names; none when it names none (no bus is
// ever started for Korvid).
std::string sessionAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return {};
    const std::filesystem::path socket = std::filesystem::path(runtime) / "bus";
    std::error_code ignored;
    if (!std::filesystem::is_socket(socket, ignored)) return {};
    return "unix:path=" + socket.string();
}

// Milliseconds until sd-bus's next timeout for poll(): -1 for none.
int pollTimeout(sd_bus* bus) {
    uint64_t until = 0;
    if (sd_bus_get_timeout(bus, &until) < 0 || until == std::numeric_limits<uint64_t>::max()) return -1;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t nowUs = static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
    if (until <= nowUs) return 0;
    const uint64_t ms = (until - nowUs + 999) / 1000;
    return ms > 60000 ? 60000 : static_cast<int>(ms);
}

}  // namespace

struct SdBusSessionBusWatch::State {
    std::function<void()> onLoss;
    sd_bus* bus = nullptr;
    UniqueFd wake;
    std::thread thread;

    ~State() {
        if (thread.joinable()) {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(wake.get(), &one, sizeof one);
            thread.join();
        }
        if (bus) sd_bus_flush_close_unref(bus);
    }

    // On the watch's thread, until the bus is lost or the wake-up descriptor is written.
    void run() {
        while (true) {
            sd_bus_message* message = nullptr;
            const int r = sd_bus_process(bus, &message);
            // The bus's own messages (NameAcquired, the local Disconnected) need no answer.
            if (message) sd_bus_message_unref(message);
            if (r < 0) break;
            if (r > 0) continue;
            const int events = sd_bus_get_events(bus);
            if (events < 0) break;
            pollfd fds[2] = {{sd_bus_get_fd(bus), static_cast<short>(events), 0}, {wake.get(), POLLIN, 0}};
            if (::poll(fds, 2, pollTimeout(bus)) < 0 && errno != EINTR) break;
            if (fds[1].revents) return;
        }
        if (onLoss) onLoss();
    }
};

SdBusSessionBusWatch::SdBusSessionBusWatch(std::function<void()> onLoss, std::string address) {
    if (address.empty()) address = sessionAddress();
    if (address.empty()) return;
    auto state = std::make_unique<State>();
    state->onLoss = std::move(onLoss);
    if (sd_bus_new(&state->bus) < 0) {
        state->bus = nullptr;
        return;
    }
    if (sd_bus_set_address(state->bus, address.c_str()) < 0) return;
    sd_bus_set_bus_client(state->bus, 1);
    sd_bus_set_exit_on_disconnect(state->bus, 0);
    if (sd_bus_start(state->bus) < 0) return;
    // Waits for the bus's answer to Hello: a bus that cannot be reached leaves the watch idle.
    const char* name = nullptr;
    if (sd_bus_get_unique_name(state->bus, &name) < 0) return;
    state->wake = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!state->wake.valid()) return;
    try {
        state->thread = std::thread([self = state.get()] { self->run(); });
    } catch (const std::system_error&) {
        return;
    }
    state_ = std::move(state);
}

SdBusSessionBusWatch::~SdBusSessionBusWatch() = default;

bool SdBusSessionBusWatch::watching() const { return state_ != nullptr; }
