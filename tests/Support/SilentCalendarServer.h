#pragma once

// A stand-in for the calendar server on the session bus at `address`: it
// takes the name of the server's source registry and never answers a call;
// it says "ready" once it holds the name and "called <member>" for each call.

#include "tests/nowplaying/TestProcess.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline std::unique_ptr<TestProcess> silentCalendarServer(const std::string& address) {
    const char* script = R"(
import sys, dbus, dbus.lowlevel
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib
DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
def never_answer(connection, message):
    if message.get_type() != dbus.lowlevel.MESSAGE_TYPE_METHOD_CALL:
        return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED
    print("called", message.get_member(), flush=True)
    return dbus.lowlevel.HANDLER_RESULT_HANDLED
bus.add_message_filter(never_answer)
bus.request_name("org.gnome.evolution.dataserver.Sources5")
print("ready", flush=True)
GLib.MainLoop().run()
)";
    return std::make_unique<TestProcess>(
        std::vector<std::string>{"/usr/bin/python3", "-c", script},
        std::map<std::string, std::optional<std::string>>{{"DBUS_SESSION_BUS_ADDRESS", address}});
}
