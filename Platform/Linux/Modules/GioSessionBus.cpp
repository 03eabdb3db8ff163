#include "Platform/Linux/Modules/GioSessionBus.h"

#include "Platform/Linux/SessionBusAddress.h"

#include <gio/gio.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Shared {
    std::mutex mutex;
    std::condition_variable settled;
    // Kept (one reference) for the life of the process: GIO hands the same
    // connection to every later g_bus_get of the session bus.
    GDBusConnection* connection = nullptr;
    bool connecting = false;
    Clock::time_point started;
};

// Never destroyed: a connecting thread may outlive main().
Shared& shared() {
    static Shared* const state = new Shared;
    return *state;
}

}  // namespace

GioSessionBus::Answer GioSessionBus::takeShared(std::chrono::milliseconds wait) {
    Shared& state = shared();
    std::unique_lock lock(state.mutex);
    if (state.connection) return Answer::taken;
    if (!state.connecting) {
        if (sessionBusAddress().empty()) return Answer::none;
        try {
            std::thread([&state] {
                GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
                if (connection) g_dbus_connection_set_exit_on_close(connection, FALSE);
                {
                    const std::lock_guard done(state.mutex);
                    state.connection = connection;
                    state.connecting = false;
                }
                state.settled.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            return Answer::noAnswer;
        }
        state.connecting = true;
        state.started = Clock::now();
    }
    state.settled.wait_until(lock, state.started + wait, [&state] { return !state.connecting; });
    if (state.connection) return Answer::taken;
    return state.connecting ? Answer::noAnswer : Answer::none;
}
