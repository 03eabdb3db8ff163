#pragma once

// One child program, started with exec from a clone that shares our memory
// until the exec (vfork's way: no page table of ours is copied however large
// Korvid is, no fork handler of any library runs, and strict overcommit has
// nothing to refuse), and that runs:
// - in a process group of its own, so signals reach whatever it started too;
// - with only its three standard descriptors (each a pipe to us or
//   /dev/null), every other descriptor closed, default signal dispositions
//   and an empty signal mask;
// - with our environment plus the given entries (a given value wins);
// - unless `endsWithParent` is off, sent SIGTERM by the kernel when its parent
//   ends, however it ends (a crash or SIGKILL too), so no helper outlives
//   Korvid. SIGTERM rather than SIGKILL lets a helper that starts programs of
//   its own end those first. The kernel counts the parent as ended when the
//   THREAD that started the child ends: start children that should live as
//   long as Korvid on the main thread, and others on a thread that waits for
//   them (as every caller here does). Should the parent be gone already when
//   the child gets to ask for the signal, the child ends before its exec.
// spawn() returns once the child has called exec (or failed before it, with
// the reason).
// The exit is watched through a pidfd. Signals go to the group only while the
// child is not yet reaped, so they can never reach a reused process id.
// Starting the first child makes the whole process ignore SIGPIPE.
//
// Thread-safety: signal() and hasExited() may be called from any thread
// while another thread waits in reap().

#include "Platform/Linux/UniqueFd.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <system_error>
#include <vector>

struct ChildProcessOptions {
    enum class Stream { null, pipe };

    std::filesystem::path executable;
    std::vector<std::string> arguments;  // without the program itself
    std::map<std::string, std::string> environment;  // merged over our own
    std::optional<std::filesystem::path> currentDirectory;
    Stream input = Stream::null;
    Stream output = Stream::null;
    Stream error = Stream::null;
    // Off only for the user's own programs, which may outlive us (launchDetached).
    bool endsWithParent = true;
};

class ChildProcess {
public:
    // Starts the child; on failure returns null and sets `error`.
    static std::unique_ptr<ChildProcess> spawn(const ChildProcessOptions& options, std::error_code& error);

    // A child still unreaped is killed (with its group) and reaped here,
    // waiting at most kReapBound for it (a process stuck in the kernel is
    // left behind rather than hanging its owner).
    ~ChildProcess();
    static constexpr double kReapBound = 5.0;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Becomes readable (poll) once the child has exited.
    int pidfd() const { return pidfd_.get(); }

    // Our ends of the pipes that were asked for (invalid otherwise). The
    // owner reads, writes and closes them; all are close-on-exec.
    UniqueFd& input() { return input_; }
    UniqueFd& output() { return output_; }
    UniqueFd& error() { return error_; }

    // Sends `signal` to the child's process group. Does nothing (and returns
    // false) once the child has been reaped.
    bool signal(int signal);

    // The termination status without reaping, once the child has exited.
    std::optional<int32_t> exitStatusIfExited();

    // Waits for the child to exit, reaps it and returns its status: the exit
    // code, or the number of the signal that ended it. Later calls return the
    // same status at once.
    int32_t reap();
    // As reap(), but waits at most `seconds`; no value (and not reaped) when
    // the child is still there by then.
    std::optional<int32_t> reapWithin(double seconds);
    bool isReaped() const;

    // Ignores SIGPIPE for the whole process (once; safe to call often).
    static void ignoreSigpipe();

    // Starts a program that is never waited for and may outlive us (a
    // settings application, say): argument 0 is the program, looked up in
    // PATH when it names no folder. It runs in a group of its own with no
    // pipes, is never signalled and lives on after we end; a thread of ours reaps it when it ends,
    // so it never lingers as a zombie. Returns the start error, if any.
    static std::error_code launchDetached(const std::vector<std::string>& arguments);
    // Where `program` would start from: itself when it names a folder,
    // else the first executable file of that name in PATH.
    static std::optional<std::filesystem::path> findProgram(const std::string& program);

private:
    ChildProcess() = default;

    pid_t pid_ = -1;
    UniqueFd pidfd_;
    UniqueFd input_, output_, error_;
    mutable std::mutex mutex_;
    bool reaped_ = false;
    int32_t status_ = -1;
};
