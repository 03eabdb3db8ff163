#pragma once

// Shut-down bounded in time, however the quit begins: on SIGTERM or SIGINT,
// by the tray's Quit, on the loss of the X server or of the session bus, by
// an exit() while Korvid runs (EmergencyExit), or, should nothing of these
// have come first, at the end of the event loop.
//
// The handler of the signals marks the quit in the instance lock
// (SingleInstance::markQuittingFromSignalHandler: one fcntl, so a start from
// then on waits for this Korvid's end rather than handing over to it) and
// writes one byte into a pipe; the event loop reads it and quits, so the
// application leaves through the same path as any other quit (status 0,
// aboutToQuit, the quit's steps after the loop). Every other cause calls
// quitBegins() the moment the quit begins, before it hands the quit to the
// event loop, and that marks the quit as the handler does.
//
// A main thread held elsewhere (inside a library waiting for another
// program, or still starting) does not get to the quit, and a quit's step
// may itself be held. So the first cause also wakes a watchdog thread, which
// ends the process, unless it has left main() by then, once either bound is
// passed, counted from that cause:
//
//   limit    the quit has spent Bounds::limit on anything but Korvid's own
//            saves (OwnSaves); a save under way is let finish, however
//            large, so the limit never cuts a store being written;
//   ceiling  Bounds::ceiling has passed since the quit began, whatever it
//            is doing: a save that does not end (a stalled network home, an
//            fsync that never returns) is cut too.
//
// It logs one line saying which bound it reached, what it measured and what
// began the quit, and ends at once with cutShortStatus() (_exit: no
// destructor, no flush of a stream whose lock the held thread may own):
//
//   The quit did not finish: it spent 1500 ms outside Korvid's own saves,
//     2300 ms after SIGTERM, in its step "calendar"; ending now
//   The quit did not finish within the 30000 ms ceiling of the tray's Quit,
//     Korvid's own save still under way, in its step "clipboard"; ending now
//
// (each one line; "before its first step" when the quit has named none, as
// when the main thread never left the event loop). What began the quit is
// named "SIGTERM", "SIGINT", "the tray's Quit", "the loss of the X server",
// "the loss of the session bus", "an exit() call" or "the end of the event
// loop".
//
// Files Korvid owns are replaced atomically (AtomicFile), so a cut-short
// quit, even one that cuts a save, leaves each store as it was last written.
// Once main() has returned, the watchdog stands down, so the C library's own
// exit work is never cut.
//
// The quit names its steps (quitStep): each is logged at debug level with its
// time since the quit began, and the watchdog's line names the step it cut.

#include <chrono>

class QCoreApplication;

namespace TerminationSignals {

// The quit's time outside Korvid's own saves, from the signal to the end of
// the process at the latest: short of 2 s, and five times the 0.1 to 0.3 s
// an ordinary quit takes. A build with the sanitizers runs everything, the
// quit too, several times slower: it gets four times as long, so that its
// ordinary quit is not cut short on a loaded machine.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::chrono::milliseconds kQuitLimit{6000};
#else
constexpr std::chrono::milliseconds kQuitLimit{1500};
#endif

// The quit's whole time, Korvid's own saves included: several times the 4 to
// 5 s that encoding and writing the largest store (a clipboard history near
// its limits) takes; four times as long under the sanitizers.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::chrono::milliseconds kQuitCeiling{120000};
#else
constexpr std::chrono::milliseconds kQuitCeiling{30000};
#endif

struct Bounds {
    std::chrono::milliseconds limit = kQuitLimit;
    std::chrono::milliseconds ceiling = kQuitCeiling;
};

// What began a quit other than a routed signal.
enum class Cause {
    trayQuit,  // the tray menu's Quit
    xServerLost,  // the X server went away under Korvid's connections
    sessionBusLost,  // the session bus went away
    exitCall,  // exit() while Korvid runs (a library's, as Qt's X11 platform's)
    eventLoopEnded,  // the event loop ended before any other cause came
};

// The exit status of a quit the watchdog cut short that began with a signal:
// 128 and the signal's number, as a shell reports a process that signal
// ended (143 for SIGTERM).
constexpr int cutShortStatus(int signo) { return 128 + signo; }

// The exit status of a cut-short quit that began otherwise: 1, a failure.
// A quit the user asked for that had to be cut did not end as asked, and
// the loss of the X server or the session bus ends Korvid with 1 anyway.
constexpr int cutShortStatus(Cause) { return 1; }

// Routes SIGTERM and SIGINT into the pipe and starts the watchdog with
// `bounds` (the application keeps the defaults; test programs give shorter
// ones), which waits until a quit begins. Call it first in main, before any
// other thread starts, so a signal that arrives during start-up is kept, not
// fatal. The watchdog never reads
// the environment, so main may still change it afterwards. Returns false (and
// leaves the default actions) when no pipe can be made; a second call changes
// nothing.
bool install(Bounds bounds = {});

// Ends `app`'s event loop with status 0 once a routed signal has arrived, including one
// that arrived before this call.
void quitOnSignal(QCoreApplication& app);

// The quit begins by `cause`: marks it in the instance lock (logged when the
// mark cannot be taken) and sets the watchdog going, unless a quit began
// already (a signal or another cause: the first counts). Call it the moment
// the quit begins, before it is handed to the event loop. Any thread; with
// no watchdog installed, only the mark.
void quitBegins(Cause cause);

// quitBegins() for an exit() called in any context: async-signal-safe (no
// log, no allocation, no lock).
void quitBeginsFromSignalHandler(Cause cause) noexcept;

// The quit begins its step `step` (a string literal: it is kept, and read by
// the watchdog): logged at debug level with the time since the quit began,
// when it began with a signal or a cause given to quitBegins(). Main thread.
void quitStep(const char* step);

}  // namespace TerminationSignals
