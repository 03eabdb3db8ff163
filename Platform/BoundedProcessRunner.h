#pragma once

// Runs a short-lived program to its end with a timeout and an output cap, and
// never throws: every outcome, a program that cannot start included, is one
// Output value.
//
// - Standard output is collected up to `outputLimit` bytes; standard input
//   and error are /dev/null. Whenever bytes are dropped, `truncated` is set;
//   an overflow while the program runs also asks its process group to stop
//   (SIGTERM).
// - At `timeout` seconds after launch, if the run is not complete (program
//   ended and its output read to the end), `timedOut` is set and the group
//   gets SIGTERM, then SIGKILL 1 s later. A descendant that keeps the output
//   pipe open from outside the group is abandoned 0.5 s after that, so a run
//   never lasts longer than timeout + 1.5 s.
// - A run with a `cancelled` check asks it every 100 ms; once it answers
//   true the program is stopped the same way as at the timeout, and
//   `cancelled` is set instead of `timedOut`.
// - `status` is the exit code, or the number of the signal that ended the
//   program, or -1 when it could not be started.
// - Should waiting on the program fail (poll errors), the group gets SIGKILL
//   and the program is reaped with a bound; the run never hangs.

#include "Platform/Cancellable.h"
#include "Platform/MainQueue.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace BoundedProcessRunner {

struct Output {
    int32_t status = -1;
    std::string stdout;
    bool timedOut = false;
    bool truncated = false;
    bool cancelled = false;
};

struct Request {
    std::filesystem::path executable;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;  // added to, or replacing, our own
    std::optional<std::filesystem::path> currentDirectory;
    double timeout = 10;
    int64_t outputLimit = 65536;
    // Called from the thread of the run; may be empty.
    std::function<bool()> cancelled;
};

inline constexpr double kCancelCheckInterval = 0.1;

inline constexpr double kKillGrace = 1.0;
inline constexpr double kAbandonGrace = 0.5;

// Runs on the calling thread and blocks until the run is over: call it from
// a background thread only.
Output runBlocking(const Request& request);

// Runs on a thread of its own and hands the result to `completion` on
// `queue`. The run belongs to the returned handle: cancelling or dropping it
// (on the main queue) kills the program's group, and `completion` is never
// called after that. A run that ends after `queue` is gone delivers nothing.
// When no thread can be started, `completion` gets status -1 on `queue`.
[[nodiscard]] Cancellable run(Request request, MainQueue& queue, std::function<void(Output)> completion);

}  // namespace BoundedProcessRunner
