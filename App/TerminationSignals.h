#pragma once

// Shut-down on SIGTERM and SIGINT, bounded in time. The signal handler only
// writes one byte into a pipe; the event loop reads it and quits, so the
// application leaves through the same path as any other quit (status 0,
// aboutToQuit, the quit's steps after the loop).
//
// A main thread held elsewhere (inside a library waiting for another
// program, or still starting) does not read the pipe. So the handler also
// wakes a watchdog thread, which ends the process once the quit has spent
// kQuitLimit since the first routed signal on anything but Korvid's own saves
// (OwnSaves: a store being written is never cut, however large), unless the
// process has left main() by then: it logs one line and ends at once with
// cutShortStatus() (_exit: no destructor, no flush of a stream whose lock the
// held thread may own). Files Korvid owns are replaced atomically
// (AtomicFile), so a cut-short quit leaves each store as it was last written.
// Once main() has returned, the watchdog stands down, so the C library's own
// exit work is never cut.

#include <chrono>

class QCoreApplication;

namespace TerminationSignals {

// From the signal to the end of the process at the latest, Korvid's own
// saves aside: short of 2 s, and five times the 0.1 to 0.3 s an ordinary
// quit takes. A build with the
// sanitizers runs everything, the quit too, several times slower: it gets
// four times as long, so that its ordinary quit is not cut short on a loaded
// machine.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::chrono::milliseconds kQuitLimit{6000};
#else
constexpr std::chrono::milliseconds kQuitLimit{1500};
#endif

// The exit status of a quit the watchdog cut short: 128 and the signal's
// number, as a shell reports a process that signal ended (143 for SIGTERM).
constexpr int cutShortStatus(int signo) { return 128 + signo; }

// Routes SIGTERM and SIGINT into the pipe and starts the watchdog. Call it
// first in main, before any other thread starts, so a signal that arrives
// during start-up is kept, not fatal. The watchdog never reads the
// environment, so main may still change it afterwards. Returns false (and
// leaves the default actions) when no pipe can be made.
bool install();

// Ends `app`'s event loop with status 0 once a routed signal has arrived, including one
// that arrived before this call.
void quitOnSignal(QCoreApplication& app);

}  // namespace TerminationSignals
