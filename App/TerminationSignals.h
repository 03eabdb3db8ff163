#pragma once

// Clean shut-down on SIGTERM and SIGINT. The signal handler only writes one
// byte into a pipe; the event loop reads it and quits, so the application
// leaves through the same path as any other quit (status 0, aboutToQuit).

class QCoreApplication;

namespace TerminationSignals {

// Routes SIGTERM and SIGINT into the pipe. Call it first in main, before any
// thread starts, so a signal that arrives during start-up is kept, not fatal.
// Returns false (and leaves the default actions) when no pipe can be made.
bool install();

// Ends `app`'s event loop with status 0 once a routed signal has arrived, including one
// that arrived before this call.
void quitOnSignal(QCoreApplication& app);

}  // namespace TerminationSignals
