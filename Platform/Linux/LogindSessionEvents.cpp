#include "Platform/Linux/LogindSessionEvents.h"

#include <systemd/sd-bus.h>

LogindSessionEvents::LogindSessionEvents(MainQueue& mainQueue) : mainQueue_(mainQueue) {
    signals_ = std::make_unique<SystemBusSignals>(
        std::vector<SystemBusSignals::Match>{
            {"org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep"}},
        [this](sd_bus_message* message) {
            int sleeping = 0;
            if (sd_bus_message_read(message, "b", &sleeping) < 0) return;
            mainQueue_.post([alive = alive_, subject = sleep_, sleeping] {
                if (alive->load()) subject.send(sleeping != 0);
            });
        },
        SystemBusSignals::LogLines{"session events: no system bus, sleep and wake are not seen",
                                   "session events: cannot listen to logind, sleep and wake are not seen"});
}

LogindSessionEvents::~LogindSessionEvents() {
    alive_->store(false);
    signals_.reset();
}
