#pragma once

// Whether the session bus answers, asked once at the top of main(), before
// any thread starts.
//
// The libraries that talk to the session bus (Qt's accessibility bridge, tray
// item and theme, GIO, the calendar server's client, sd-bus) wait for a bus's
// first answer without a limit of their own, some of them on the main thread.
// A bus that takes connections and never answers them (a daemon that hangs
// or is stopped, a proxy without its far end) would hold Korvid's start and
// every quit after it. So the bus is asked first, here, with a deadline: a
// bus that does not answer in time is hidden from the whole process, as if
// the session had none.
//
// probe() connects to `address`, logs in and says Hello, and waits for the
// bus's answer on the calling thread, at most `deadline`:
//   answered     the bus answered the Hello (a slow answer within the deadline counts)
//   unreachable  no address, one sd-bus cannot use, or a connection that
//                failed or was refused: every client fails as fast, nothing to hide
//   silent       connected, but no answer by the deadline
// The probe's connection is closed before it returns.
//
// hideIfSilent() probes the bus the environment names (sessionBusAddress());
// when it is silent, DBUS_SESSION_BUS_ADDRESS becomes kHiddenSessionBus, so
// that every client in the process and in the children it starts fails at
// once, and sessionBusAddress() answers none; this is logged once. It changes
// the environment, so it must run while no other thread exists.

#include <chrono>
#include <string>

namespace SessionBusProbe {

// How long the bus has to answer at the start. A local bus answers within a
// millisecond or two; the deadline leaves room for a loaded machine, and is
// paid in full only with a bus that does not answer.
constexpr std::chrono::milliseconds kDeadline{1000};

enum class Outcome { answered, unreachable, silent };

Outcome probe(const std::string& address, std::chrono::milliseconds deadline);

Outcome hideIfSilent(std::chrono::milliseconds deadline = kDeadline);

}  // namespace SessionBusProbe
