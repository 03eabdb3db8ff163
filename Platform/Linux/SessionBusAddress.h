#pragma once

// The session bus the environment names: $DBUS_SESSION_BUS_ADDRESS, else
// $XDG_RUNTIME_DIR/bus when that socket exists, as a D-Bus address; empty
// when it names none. Korvid never starts a bus of its own, so every part
// that would otherwise let a library start one asks here first.
//
// kHiddenSessionBus is the address SessionBusProbe puts in
// DBUS_SESSION_BUS_ADDRESS in place of a bus that does not answer: a path
// that can never be a socket, so that every client (sd-bus, libdbus, GIO, in
// Korvid and in the children it starts) fails to connect at once. With it in
// place, sessionBusAddress() answers none.

#include <string>
#include <string_view>

inline constexpr std::string_view kHiddenSessionBus = "unix:path=/dev/null/session-bus-did-not-answer";

std::string sessionBusAddress();
