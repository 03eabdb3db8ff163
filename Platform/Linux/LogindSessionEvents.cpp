#include "Platform/Linux/LogindSessionEvents.h"

#include "Platform/Log.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdint>

LogindSessionEvents::LogindSessionEvents(MainQueue& mainQueue) : mainQueue_(mainQueue) {
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { run(); });
}

LogindSessionEvents::~LogindSessionEvents() {
    alive_->store(false);
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] auto written = write(wakeFd_, &one, sizeof one);
    }
    if (thread_.joinable()) thread_.join();
    if (wakeFd_ >= 0) close(wakeFd_);
}

void LogindSessionEvents::run() {
    sd_bus* bus = nullptr;
    if (wakeFd_ < 0 || sd_bus_open_system(&bus) < 0) {
        Log::app().info("session events: no system bus, sleep and wake are not seen");
        if (bus) sd_bus_unref(bus);
        return;
    }
    struct Context {
        LogindSessionEvents* self;
    } context{this};
    auto handler = [](sd_bus_message* message, void* userdata, sd_bus_error*) -> int {
        auto* self = static_cast<Context*>(userdata)->self;
        int sleeping = 0;
        if (sd_bus_message_read(message, "b", &sleeping) < 0) return 0;
        auto alive = self->alive_;
        auto subject = self->sleep_;
        self->mainQueue_.post([alive, subject, sleeping] {
            if (alive->load()) subject.send(sleeping != 0);
        });
        return 0;
    };
    sd_bus_slot* slot = nullptr;
    if (sd_bus_match_signal(bus, &slot, "org.freedesktop.login1", "/org/freedesktop/login1",
                            "org.freedesktop.login1.Manager", "PrepareForSleep", handler, &context) < 0) {
        Log::app().info("session events: cannot listen to logind, sleep and wake are not seen");
        sd_bus_unref(bus);
        return;
    }
    listening_.store(true);
    while (alive_->load()) {
        int r = sd_bus_process(bus, nullptr);
        if (r < 0) break;
        if (r > 0) continue;
        pollfd fds[2] = {{sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)), 0},
                         {wakeFd_, POLLIN, 0}};
        uint64_t timeoutUsec = 0;
        int timeoutMs = -1;
        if (sd_bus_get_timeout(bus, &timeoutUsec) >= 0 && timeoutUsec != UINT64_MAX) timeoutMs = 1000;
        if (poll(fds, 2, timeoutMs) < 0) continue;
        if (fds[1].revents) break;
    }
    listening_.store(false);
    sd_bus_slot_unref(slot);
    sd_bus_flush_close_unref(bus);
}
