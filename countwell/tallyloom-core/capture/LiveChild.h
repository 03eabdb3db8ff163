#pragma once

// One short-lived child of live capture: a tool's program started with
// posix_spawn as the leader of a new process group, every descriptor but
// 0, 1 and 2 closed, default signal handling, an optional working folder and
// our environment with PATH replaced and a few variables added. The group is
// recorded for the SIGTERM handler while the child lives, and ending the
// child always kills the whole group before reaping, so nothing it started
// outlives it.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "countwell/tallyloom-core/core/Result.h"

namespace tallyloom {

struct LiveChildCommand {
    std::filesystem::path program;
    std::vector<std::string> arguments;  // after the program itself
    std::optional<std::filesystem::path> working_dir;  // none: ours
    // The child's PATH; none keeps the inherited one.
    std::optional<std::string> path_env;
    // Set over the inherited environment, in this order.
    std::vector<std::pair<std::string, std::string>> added_env;
    bool input_pipe = false;  // else /dev/null
    bool output_pipe = true;  // else /dev/null
    // Standard error always goes to /dev/null.
};

class LiveChild {
public:
    using Clock = std::chrono::steady_clock;

    // Starts the child; the error is the system's text for the failure.
    static Result<std::unique_ptr<LiveChild>> start(const LiveChildCommand& command);

    // Ends the child (kill_group) when that has not happened yet.
    ~LiveChild();
    LiveChild(const LiveChild&) = delete;
    LiveChild& operator=(const LiveChild&) = delete;

    pid_t pid() const { return m_pid; }
    // Our ends of the pipes; -1 when not asked for or closed.
    int input_fd() const { return m_input; }
    int output_fd() const { return m_output; }

    void close_input();

    // Writes all of `bytes` to the child's input; the error is the system's
    // text (a child that closed its input gives "Broken pipe").
    Status write_input(std::string_view bytes);

    // True once the child has ended. It is not reaped here, so its process
    // group id cannot be reused before kill_group runs.
    bool has_exited() const;
    // Waits until the child has ended or `deadline` passed; true when ended.
    bool wait_until(Clock::time_point deadline) const;

    // SIGKILL to the process group and to the child, then reap it and close
    // both pipes. Errors are ignored; later calls do nothing.
    void kill_group();

    bool reaped() const { return m_reaped; }

private:
    LiveChild() = default;

    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    bool m_reaped = false;
    bool m_registered = false;
};

namespace LiveChildSupport {

// Reads from `fd` until its end, `cap` bytes, or `deadline`, whichever comes
// first. `ended` tells whether the end of the output was seen (a read error
// also ends the reading; what was read is kept).
struct CappedOutput {
    std::string bytes;
    bool ended = false;
};
CappedOutput read_capped(int fd, size_t cap, LiveChild::Clock::time_point deadline);

// Waits until `fd` is readable or `deadline` passes; false on timeout.
bool wait_readable(int fd, LiveChild::Clock::time_point deadline);

}  // namespace LiveChildSupport

}  // namespace tallyloom
