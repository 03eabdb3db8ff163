// What every test program sets up before its tests run.
//
// No session bus unless a test starts its own, and never the user's. Without
// an address the D-Bus library starts a bus for any program that has a display
// and asks for the session bus (the application under a private X server, for
// one), and those buses outlive the tests. An address nobody listens on makes
// such a connection fail at once, as it does on a machine without a bus.
// Tests that start a bus give its address to what they run.

#include <cstdlib>

namespace {

[[maybe_unused]] const bool sessionBusPinned = [] {
    return ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korvid-tests-have-no-session-bus", 1) == 0;
}();

}  // namespace
