#pragma once

// The session bus the environment names: $DBUS_SESSION_BUS_ADDRESS, else
// $XDG_RUNTIME_DIR/bus when that socket exists, as a D-Bus address; empty
// when it names none. Korvid never starts a bus of its own, so every part
// that would otherwise let a library start one asks here first.

#include <string>

std::string sessionBusAddress();
