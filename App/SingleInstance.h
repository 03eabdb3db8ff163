#pragma once

// One Korvid per support folder. A second start (the applications menu, an
// autostart entry beside a manual start) would show a second island and
// save the same stores over the first's, and its start-up clean-up would
// delete what the first has recorded and not yet saved. So main() claims the
// folder first, before anything reads or writes a file there and before
// anything may reach the session bus:
//
//   holds       this process took the lock: it is the one Korvid of the folder;
//   handedOver  another Korvid holds it: it was asked to bring its settings
//               window forward, as starting a running tray program again
//               does, and this start ends at once with status 0, having
//               changed nothing on disk;
//   (waits)     another Korvid holds it and is quitting (markQuitting()):
//               this start waits until that one has ended, at most
//               kQuitWait, and then holds the lock itself; a start right
//               after a quit is never handed to a Korvid about to end;
//   unguarded   no lock could be taken (the folder cannot be made, the lock
//               file cannot be opened or locked): Korvid runs as it would
//               without one, since it can keep no store there anyway.
//
// The lock is an fcntl record lock on the first byte of kLockFileName in the
// support folder (a lock on its second byte says the holder is quitting):
// the kernel releases it with the process however it ends (SIGKILL, a
// crash), so no stale lock keeps the next start out, and F_GETLK names the
// holder's pid. Its descriptor is close-on-exec (no child holds it open)
// and is never closed while the process lives; the file itself is never
// written or removed. Korvids on different support folders (tests,
// KORVID_SUPPORT_DIR) run side by side.
//
// The hand-over is kRequestSignal sent to the holder. Its handler, installed
// before the lock is taken (so a holder is never ended by it), only writes a
// byte into a pipe; the holder's event loop reads it and calls the function
// given to onRequests() on the main thread. Requests that came before that
// call, or before the event loop runs, wait in the pipe. The signal goes
// through a pidfd of the holder, taken while it still held the lock, so a
// holder that ended and whose pid went to another process is never sent it.
// Neither side waits on another program.
//
// Logged (category "app"): "Korvid already runs on <folder> (pid <pid>): asked
// it to bring its settings window forward; this start ends" (info), or why
// the folder is unguarded (error); "Korvid on <folder> (pid <pid>) is
// quitting: this start waits for it" (info) before such a wait.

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

enum class Outcome { holds, handedOver, unguarded };

struct Claim {
    Outcome outcome = Outcome::unguarded;
    // handedOver: the running Korvid's pid; 0 when it is not visible from
    // here (another pid namespace), and then nothing was asked of it.
    pid_t holder = 0;
};

// Installs the request handler, then claims `supportFolder` (made when
// missing) as above, and logs the outcome unless this process holds it.
// Call it once, early in main().
Claim claim(const std::filesystem::path& supportFolder);

// Says that this process, which holds the folder, has begun its quit: a
// start from now on waits for its end instead of handing over. Does nothing
// when it holds no lock.
void markQuitting();

// Calls `request` on the main thread for each request of another start
// (several at once count as one), including those that came before this
// call. The requests are heard until the returned object goes; the event
// loop of the application must run. Main thread.
[[nodiscard]] std::unique_ptr<QObject> onRequests(std::function<void()> request);

}  // namespace SingleInstance
