#pragma once

// Runs one long-lived child that talks in lines: its standard output is split
// into lines (LineBuffer rules) and each line is handed to `onLine` on the
// main queue; its standard error is logged (as private) in the "music"
// category; send() writes command lines to its standard input; when the child
// ends on its own, its remaining output is read to the end and then `onExit`
// gets its status on the main queue.
//
// stop() closes the child's input, sends SIGTERM to its process group and
// SIGKILL 1 s later if it is still there; a stopped child never reports an
// exit. Destroying the object stops the child and waits for it to end, but
// never long: one still there kEndGrace after the destruction began (or
// after stop(), should its kill grace end sooner) is killed, and output that
// a descendant keeps open is not waited for. Nothing is delivered after
// destruction, nor once the queue is gone. Should waiting on the child fail (poll errors),
// it is killed and reaped with a bound, and its exit reported as usual.
//
// The owner uses one object per child: create, start(), and on a restart a
// new object. Call everything on the main queue; send() and stop() are also
// safe from other threads.

#include "Platform/MainQueue.h"
#include "Platform/LineStreamChild.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

class LineStreamProcess final : public LineStreamChild {
public:
    static constexpr double kKillGrace = 1.0;
    // After the child exits, how long a descendant holding its output open may
    // delay the exit report.
    static constexpr double kDrainGrace = 1.0;
    // How long destruction lets a stopped child end on its own before it is
    // killed: a helper that ends on SIGTERM does so well within it.
    static constexpr double kEndGrace = 0.15;
    static constexpr size_t kStderrLogBytes = 2048;
    // Bytes of input waiting for the child to read; a line beyond this is dropped.
    static constexpr size_t kMaxPendingInput = 64 * 1024;

    LineStreamProcess(std::filesystem::path executable, std::vector<std::string> arguments,
                      std::map<std::string, std::string> environment, int64_t maxLineBytes, MainQueue& queue,
                      LineHandler onLine, ExitHandler onExit, RunningHandler onRunning = {});
    ~LineStreamProcess() override;
    LineStreamProcess(const LineStreamProcess&) = delete;
    LineStreamProcess& operator=(const LineStreamProcess&) = delete;

    // Launches the child and then tells `onRunning` its process id. Returns
    // the launch error, if any; a second call, or a call after stop(), fails
    // with operation_not_permitted.
    [[nodiscard]] std::error_code start() override;

    // Writes `line` and "\n" to the child's input unless the child has gone,
    // stop() was called, or it was never started. Never blocks: a line that
    // cannot be queued is dropped with a log record.
    void send(std::string_view line) override;

    // Stops the child (only the first call does anything).
    void stop() override;

    // The child's process id; 0 before it started.
    int32_t pid() const override;

    // Output lines dropped for being longer than maxLineBytes.
    int64_t droppedLines() const;

    // Makes LineStreamProcess children on `queue`.
    static Factory factory(MainQueue& queue);

    struct Core;

private:
    std::shared_ptr<Core> core_;
    RunningHandler onRunning_;
    std::thread reader_;
};
