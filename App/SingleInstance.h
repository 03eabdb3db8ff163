#pragma once

// One Korvid per support folder. A second start (the applications menu, an
// autostart entry beside a manual start) would show a second island and
// save the same stores over the first's, and its start-up clean-up would
// delete what the first has recorded and not yet saved. So main() claims the
// folder first, before anything reads or writes a file there and before
// anything may reach the session bus:
//
//   holds            this process took the lock: it is the one Korvid of the
//                    folder;
//   handedOver       another Korvid holds it: it was asked to bring its
//                    settings window forward, as starting a running tray
//                    program again does, and this start ends at once with
//                    status 0, having changed nothing on disk;
//   (waits)          another Korvid holds it and is quitting: this start
//                    waits until that one has ended, at most kQuitWait, and
//                    then holds the lock itself; a start made after a quit
//                    has begun is never handed to a Korvid about to end.
//                    Should another start take the lock first (two starts
//                    during one quit), this one hands over to that Korvid
//                    as soon as it sees it (it looks every 50 ms), as
//                    beside any Korvid that runs; should that one be
//                    quitting too, this start waits for it in turn;
//   quitNotFinished  the quitting Korvid has not ended within the wait: this
//                    start says so, asks it nothing and ends with a status
//                    other than 0, so that no start seems to have succeeded
//                    while no Korvid runs;
//   stopped          this start was told to quit (a termination signal)
//                    while it waited: it ends at once without coming up, as
//                    its own quit waits on no other Korvid; or before it
//                    found another Korvid running: it ends at once and asks
//                    that one nothing;
//   unguarded        no lock could be taken (the folder cannot be made, the
//                    lock file cannot be opened or locked): Korvid runs as
//                    it would without one, since it can keep no store there
//                    anyway.
//
// The lock is an open file description lock (F_OFD_SETLK, Linux 3.15 and
// later) on the first byte of kLockFileName in the support folder; from the
// moment the holder's quit begins, its lock covers the second byte too (the
// quitting mark). It is taken through one descriptor only, opened
// close-on-exec (no program started from Korvid holds it open; a child
// forked shares it until its exec) and never closed while the process
// lives. Such a lock belongs to that open file, not to the process: a
// descriptor of the same file opened and closed elsewhere in Korvid's
// process (a file dialog showing the support folder, the shelf reading a
// file's type for its thumbnail, any library) leaves it be. A classic record
// lock (F_SETLK) would not do: the kernel drops every one a process holds on
// a file when the process closes any descriptor of that file, and a second
// Korvid would come up beside the first. The kernel still releases the lock
// with the process however it ends (SIGKILL, a crash), so no stale lock
// keeps the next start out. Korvids on different support folders (tests,
// KORVID_SUPPORT_DIR) run side by side.
//
// The mark counts only when it is the holder's: the kernel merges the
// holder's lock on the second byte with its lock on the first into one, so
// the lock a start finds on the second byte covers the first too. A lock on
// the second byte alone is another process's (a Korvid that lost the folder
// and quit) and is not believed.
//
// Such a lock names no process (F_OFD_GETLK reports the pid -1), so the
// holder says who it is in the file itself, right after it took the lock:
// one line at the file's start, its pid and its process's start time (field
// 22 of /proc/<pid>/stat), each right-aligned in a fixed width ("%10d
// %20llu\n"). It is written in place (pwrite) and the file is never removed:
// a file put in its place would be another file, and a lock on it another
// lock. So this is the one file Korvid owns that does not go through
// AppPaths' atomic writer. A start believes the line only when the process
// it names lives (it is no zombie) and started when the line says: a line
// left by a holder that ended, a pid in use again, a holder in another pid
// namespace, or a holder that could not write its line (a full disk; logged,
// and its start goes on) names nobody, and the holder's pid then counts as
// not visible (0). As the holder writes its line a moment after it took the
// lock, a start reads it again for up to kLineWait before it counts the pid
// as not visible. A Korvid of the older kind holds a classic lock on the same
// bytes: it conflicts with these both ways, and it names its pid itself.
//
// The quitting mark is taken the moment a quit begins, before any of the
// quit runs: by the handler of the termination signals itself
// (markQuittingFromSignalHandler), by the tray's Quit, when the X server or
// the session bus goes, by an exit() from a library (EmergencyExit), and
// first in the quit itself (markQuitting). A quit that began before the
// lock was taken (a signal during the start) is marked as claim() takes the
// lock, in the same step, so no start sees such a Korvid run.
//
// The hand-over is kRequestSignal sent to the holder. Its handler, installed
// before the lock is taken (so a holder is never ended by it), only writes a
// byte into a pipe; the holder's event loop reads it and calls the function
// given to onRequests() on the main thread. Requests that came before that
// call, or before the event loop runs, wait in the pipe. The signal goes
// through a pidfd of the holder, opened before the holder is confirmed (the
// lock still held, its line still naming that process with its start time),
// so a holder that ended and whose pid went to another process is never sent
// it. Neither side waits on another program.
//
// Logged (category "app"): "Korvid already runs on <folder> (pid <pid>): asked
// it to bring its settings window forward; this start ends" (info), or why
// the folder is unguarded (error); "Korvid on <folder> (pid <pid>) is
// quitting: this start waits for it" (info) before such a wait; "Korvid (pid
// <pid>) has not finished its quit in <seconds> s: this start on <folder>
// ends without coming up" (error) when the wait runs out; "This start on
// <folder> was told to quit while it waited for Korvid (pid <pid>): it ends
// without coming up" (info) when it is stopped while it waits, and "This
// start on <folder> was told to quit while Korvid (pid <pid>) runs there: it
// ends without asking it anything" (info) when it is stopped before it asks;
// "Cannot write this Korvid's pid into <file> (<reason>): a start beside it
// does not see it" (error).

#include "App/TerminationSignals.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

class QObject;

namespace SingleInstance {

inline constexpr const char* kLockFileName = "Korvid.lock";
inline constexpr int kRequestSignal = SIGUSR1;

// The longest a start waits for a Korvid that is quitting: a little beyond
// the ceiling within which every quit ends.
inline constexpr std::chrono::milliseconds kQuitWait = TerminationSignals::kQuitCeiling + std::chrono::seconds(5);

// How long a start reads the holder's line again while it names no live
// process before it counts the holder's pid as not visible: far beyond the
// moment between the holder's lock and its line.
inline constexpr std::chrono::milliseconds kLineWait{1000};

enum class Outcome { holds, handedOver, quitNotFinished, stopped, unguarded };

struct Claim {
    Outcome outcome = Outcome::unguarded;
    // handedOver: the running Korvid's pid; 0 when it is not visible from
    // here (another pid namespace), and then nothing was asked of it.
    // quitNotFinished, stopped: the pid of the Korvid still quitting.
    pid_t holder = 0;
};

// Installs the request handler, then claims `supportFolder` (made when
// missing) as above, waiting at most `quitWait` for a Korvid that is
// quitting (the application keeps kQuitWait; tests give shorter ones), and
// logs the outcome unless this process holds it. Call it once, early in
// main().
Claim claim(const std::filesystem::path& supportFolder, std::chrono::milliseconds quitWait = kQuitWait);

// Says that this process's quit has begun: a start from now on waits for
// its end instead of handing over. Marks the lock at once when this process
// holds it, else as claim() takes it; a second call changes nothing. Any
// thread; logs a mark that cannot be taken.
void markQuitting();

// markQuitting() for a signal handler (and an exit() from any context):
// async-signal-safe (no log, no allocation, no lock). False when the mark
// could not be taken, errno saying why.
bool markQuittingFromSignalHandler() noexcept;

// Calls `request` on the main thread for each request of another start
// (several at once count as one), including those that came before this
// call. The requests are heard until the returned object goes; the event
// loop of the application must run. Main thread.
[[nodiscard]] std::unique_ptr<QObject> onRequests(std::function<void()> request);

}  // namespace SingleInstance
