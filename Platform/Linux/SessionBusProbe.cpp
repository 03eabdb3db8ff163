#include "Platform/Linux/SessionBusProbe.h"

#include "Platform/Linux/SessionBusAddress.h"
#include "Platform/Log.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace SessionBusProbe {

Outcome probe(const std::string& address, std::chrono::milliseconds deadline) {
    using Clock = std::chrono::steady_clock;
    if (address.empty()) return Outcome::unreachable;
    const Clock::time_point end = Clock::now() + deadline;
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) return Outcome::unreachable;
    int r = sd_bus_set_address(bus, address.c_str());
    if (r >= 0) {
        sd_bus_set_bus_client(bus, 1);
        sd_bus_set_exit_on_disconnect(bus, 0);
        // Connects and sends the login and the Hello without waiting for the
        // bus: a socket nobody listens on fails here.
        r = sd_bus_start(bus);
    }
    // A listener whose queue of connections is full does not take them: it
    // is not answering either.
    Outcome outcome = r == -EAGAIN ? Outcome::silent : Outcome::unreachable;
    while (r >= 0) {
        r = sd_bus_process(bus, nullptr);
        if (r < 0) break;  // the bus closed the connection or refused the login
        if (sd_bus_is_ready(bus) > 0) {
            outcome = Outcome::answered;
            break;
        }
        if (r > 0) continue;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - Clock::now());
        if (left.count() <= 0) {
            outcome = Outcome::silent;
            break;
        }
        r = sd_bus_wait(bus, static_cast<uint64_t>(left.count()));
    }
    // Not flushed: a flush would wait for the bus.
    sd_bus_close_unref(bus);
    return outcome;
}

Outcome hideIfSilent(std::chrono::milliseconds deadline) {
    const std::string address = sessionBusAddress();
    const Outcome outcome = probe(address, deadline);
    if (outcome != Outcome::silent) return outcome;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", std::string(kHiddenSessionBus).c_str(), 1);
    Log::app().error(
        "The session bus %{public}s did not answer within %d ms; running without it: calendars, the "
        "notification mirror and media players are unavailable",
        address, static_cast<int>(deadline.count()));
    return outcome;
}

}  // namespace SessionBusProbe
