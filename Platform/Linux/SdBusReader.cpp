#include "Platform/Linux/SdBusReader.h"

#include <systemd/sd-bus.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <system_error>

namespace {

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

SdBusReader::SdBusReader(sd_bus* bus, std::function<void(sd_bus_message*)> onMessage, std::function<void()> onLost)
    : bus_(bus), onMessage_(std::move(onMessage)), onLost_(std::move(onLost)) {}

std::unique_ptr<SdBusReader> SdBusReader::start(sd_bus* bus, std::function<void(sd_bus_message*)> onMessage,
                                                std::function<void()> onLost) {
    std::unique_ptr<SdBusReader> reader(new SdBusReader(bus, std::move(onMessage), std::move(onLost)));
    reader->wake_ = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!reader->wake_.valid()) return nullptr;
    try {
        reader->thread_ = std::thread([raw = reader.get()] { raw->run(); });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return reader;
}

SdBusReader::~SdBusReader() {
    if (thread_.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
        thread_.join();
    }
    if (bus_) sd_bus_flush_close_unref(bus_);
}

void SdBusReader::run() {
    while (true) {
        sd_bus_message* message = nullptr;
        const int r = sd_bus_process(bus_, &message);
        if (message) {
            if (onMessage_) onMessage_(message);
            sd_bus_message_unref(message);
        }
        if (r < 0) break;
        if (r > 0) continue;
        const int events = sd_bus_get_events(bus_);
        if (events < 0) break;
        pollfd fds[2] = {{sd_bus_get_fd(bus_), static_cast<short>(events), 0}, {wake_.get(), POLLIN, 0}};
        if (::poll(fds, 2, pollTimeout(bus_)) < 0 && errno != EINTR) break;
        if (fds[1].revents) return;
    }
    if (onLost_) onLost_();
}
