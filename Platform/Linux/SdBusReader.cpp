#include "Platform/Linux/SdBusReader.h"

#include "Platform/Linux/SdBusClock.h"

#include <systemd/sd-bus.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <system_error>

namespace {

// Closes the connection. Only a running one is flushed first: a flush waits
// for the bus's answer to the Hello, which a hung bus never gives.
void closeConnection(sd_bus* bus) {
    if (sd_bus_is_ready(bus) > 0)
        sd_bus_flush_close_unref(bus);
    else
        sd_bus_close_unref(bus);
}

}  // namespace

SdBusReader::SdBusReader(sd_bus* bus, std::function<void(sd_bus_message*)> onMessage, std::function<void()> onLost,
                         std::optional<Answer> answer)
    : bus_(bus), onMessage_(std::move(onMessage)), onLost_(std::move(onLost)), answer_(std::move(answer)) {}

std::unique_ptr<SdBusReader> SdBusReader::start(sd_bus* bus, std::function<void(sd_bus_message*)> onMessage,
                                                std::function<void()> onLost, std::optional<Answer> answer) {
    std::unique_ptr<SdBusReader> reader(
        new SdBusReader(bus, std::move(onMessage), std::move(onLost), std::move(answer)));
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
    if (bus_) closeConnection(bus_);
}

void SdBusReader::run() {
    // Whether the bus's answer to the Hello is still awaited, and until when.
    bool awaiting = answer_.has_value();
    const double seconds = awaiting && answer_->timeout > 0 ? std::min(answer_->timeout, 1e9) : 0;
    const uint64_t deadline =
        awaiting ? SdBusClock::nowMicroseconds() + static_cast<uint64_t>(seconds * 1e6) : SdBusClock::kNever;
    while (true) {
        sd_bus_message* message = nullptr;
        const int r = sd_bus_process(bus_, &message);
        if (message) {
            if (onMessage_) onMessage_(message);
            sd_bus_message_unref(message);
        }
        if (r < 0) break;
        if (awaiting && sd_bus_is_ready(bus_) > 0) {
            awaiting = false;
            if (answer_->answered) answer_->answered(true);
        }
        if (r > 0) continue;
        if (awaiting && SdBusClock::nowMicroseconds() >= deadline) break;
        const int events = sd_bus_get_events(bus_);
        if (events < 0) break;
        pollfd fds[2] = {{sd_bus_get_fd(bus_), static_cast<short>(events), 0}, {wake_.get(), POLLIN, 0}};
        if (::poll(fds, 2, SdBusClock::pollTimeout(bus_, awaiting ? deadline : SdBusClock::kNever)) < 0 &&
            errno != EINTR)
            break;
        if (fds[1].revents) return;
    }
    if (awaiting) {
        // Never answered: the connection goes at once, and nothing was lost.
        closeConnection(bus_);
        bus_ = nullptr;
        if (answer_->answered) answer_->answered(false);
        return;
    }
    if (onLost_) onLost_();
}
