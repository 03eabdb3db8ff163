#include "Platform/Linux/GioSessionBusWatch.h"

#include <cstdlib>
#include <filesystem>
#include <future>
#include <gio/gio.h>
#include <string>
#include <thread>
#include <utility>

namespace {

// True when the environment names a session bus. GIO would otherwise start
// one of its own (dbus-launch), which would outlive Korvid.
bool sessionBusIsKnown() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    std::error_code ignored;
    return std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", ignored);
}

}  // namespace

struct GioSessionBusWatch::State {
    std::function<void()> onLoss;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusConnection* bus = nullptr;
    gulong handler = 0;
    std::thread thread;

    static void closed(GDBusConnection*, gboolean, GError*, gpointer data) {
        auto* self = static_cast<State*>(data);
        if (self->onLoss) self->onLoss();
    }

    // On the watch's thread: GIO delivers "closed" to the context that was
    // the thread's default when the shared connection was made, so the
    // connection is made here, under the watch's own context.
    void run(std::promise<bool>& connected) {
        g_main_context_push_thread_default(context);
        bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (bus) {
            g_dbus_connection_set_exit_on_close(bus, FALSE);
            handler = g_signal_connect(bus, "closed", G_CALLBACK(closed), this);
            // A bus already gone before the handler existed is reported too.
            if (g_dbus_connection_is_closed(bus) && onLoss) onLoss();
        }
        connected.set_value(bus != nullptr);
        if (bus) g_main_loop_run(loop);
        if (bus) {
            g_signal_handler_disconnect(bus, handler);
            g_object_unref(bus);
            bus = nullptr;
        }
        g_main_context_pop_thread_default(context);
    }
};

GioSessionBusWatch::GioSessionBusWatch(std::function<void()> onLoss) {
    if (!sessionBusIsKnown()) return;
    auto state = std::make_unique<State>();
    state->onLoss = std::move(onLoss);
    state->context = g_main_context_new();
    state->loop = g_main_loop_new(state->context, FALSE);
    std::promise<bool> connected;
    auto answer = connected.get_future();
    try {
        state->thread = std::thread([self = state.get(), &connected] { self->run(connected); });
    } catch (const std::system_error&) {
        g_main_loop_unref(state->loop);
        g_main_context_unref(state->context);
        return;
    }
    answer.wait();
    state_ = std::move(state);
}

GioSessionBusWatch::~GioSessionBusWatch() {
    if (!state_) return;
    // Through the context, so the loop quits even when it is about to start;
    // a thread that found no bus has ended already.
    g_main_context_invoke(
        state_->context,
        [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        state_->loop);
    state_->thread.join();
    g_main_loop_unref(state_->loop);
    g_main_context_unref(state_->context);
}

bool GioSessionBusWatch::watching() const { return state_ && state_->bus; }
