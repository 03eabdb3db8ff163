#include "Platform/Linux/LogindSessionEvents.h"

#include <systemd/sd-bus.h>
#include <systemd/sd-login.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The logind object path of this process's session; empty outside a session.
std::string ownSessionPath() {
    char* session = nullptr;
    if (sd_pid_get_session(0, &session) < 0 || !session) {
        // A process started outside the session's cgroup (a terminal
        // multiplexer, a user service) still names it in the environment.
        if (const char* id = std::getenv("XDG_SESSION_ID"); id && *id) session = strdup(id);
    }
    if (!session) return {};
    char* path = nullptr;
    const int r = sd_bus_path_encode("/org/freedesktop/login1/session", session, &path);
    std::free(session);
    if (r < 0 || !path) return {};
    std::string out(path);
    std::free(path);
    return out;
}

// LockedHint out of a PropertiesChanged signal (interface, changed, invalidated).
std::optional<bool> lockedHint(sd_bus_message* message) {
    const char* interface = nullptr;
    if (sd_bus_message_read(message, "s", &interface) < 0) return std::nullopt;
    if (!interface || std::strcmp(interface, "org.freedesktop.login1.Session") != 0) return std::nullopt;
    if (sd_bus_message_enter_container(message, 'a', "{sv}") <= 0) return std::nullopt;
    std::optional<bool> hint;
    while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
        const char* name = nullptr;
        if (sd_bus_message_read(message, "s", &name) < 0) break;
        if (name && std::strcmp(name, "LockedHint") == 0) {
            int value = 0;
            if (sd_bus_message_read(message, "v", "b", &value) >= 0) hint = value != 0;
        } else if (sd_bus_message_skip(message, "v") < 0) {
            break;
        }
        sd_bus_message_exit_container(message);
    }
    return hint;
}

}  // namespace

LogindSessionEvents::LogindSessionEvents(MainQueue& mainQueue) : mainQueue_(mainQueue) {
    sessionPath_ = ownSessionPath();
    std::vector<SystemBusSignals::Match> system{
        {"org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep"}};
    if (!sessionPath_.empty()) {
        system.push_back({"org.freedesktop.login1", sessionPath_.c_str(), "org.freedesktop.login1.Session", "Lock"});
        system.push_back({"org.freedesktop.login1", sessionPath_.c_str(), "org.freedesktop.login1.Session", "Unlock"});
        system.push_back(
            {"org.freedesktop.login1", sessionPath_.c_str(), "org.freedesktop.DBus.Properties", "PropertiesChanged"});
    }
    signals_ = std::make_unique<SystemBusSignals>(
        std::move(system),
        [this](sd_bus_message* message) {
            const char* member = sd_bus_message_get_member(message);
            if (!member) return;
            if (std::strcmp(member, "PrepareForSleep") == 0) {
                int sleeping = 0;
                if (sd_bus_message_read(message, "b", &sleeping) >= 0) send(sleep_, sleeping != 0);
            } else if (std::strcmp(member, "Lock") == 0) {
                send(lock_, true);
            } else if (std::strcmp(member, "Unlock") == 0) {
                send(lock_, false);
            } else if (auto hint = lockedHint(message)) {
                send(lock_, *hint);
            }
        },
        SystemBusSignals::LogLines{"session events: no system bus, sleep and wake are not seen",
                                   "session events: cannot listen to logind, sleep and wake are not seen"});
    // Screen lockers that do not tell logind still announce the screen saver.
    sessionSignals_ = std::make_unique<SystemBusSignals>(
        std::vector<SystemBusSignals::Match>{{nullptr, nullptr, "org.freedesktop.ScreenSaver", "ActiveChanged"},
                                             {nullptr, nullptr, "org.gnome.ScreenSaver", "ActiveChanged"}},
        [this](sd_bus_message* message) {
            int active = 0;
            if (sd_bus_message_read(message, "b", &active) >= 0) send(lock_, active != 0);
        },
        SystemBusSignals::LogLines{"session events: no session bus, the screen saver is not seen",
                                   "session events: cannot listen to the screen saver"},
        SystemBusSignals::Bus::session);
}

LogindSessionEvents::~LogindSessionEvents() {
    alive_.expire();
    signals_.reset();
    sessionSignals_.reset();
}

void LogindSessionEvents::send(const Subject<bool>& subject, bool value) {
    mainQueue_.post([alive = alive_.guard(), subject, value] {
        if (alive) subject.send(value);
    });
}
