#include "Platform/BoundedProcessRunner.h"

#include "Platform/Linux/ChildProcess.h"
#include "Platform/Log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration seconds(double s) {
    if (std::isnan(s) || s < 0) s = 0;
    s = std::min(s, 100.0 * 365 * 24 * 3600);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

int pollTimeout(Clock::time_point now, std::initializer_list<std::optional<Clock::time_point>> deadlines) {
    int64_t best = -1;
    for (const auto& d : deadlines) {
        if (!d) continue;
        auto ms = std::chrono::ceil<std::chrono::milliseconds>(*d - now).count();
        ms = std::max<int64_t>(ms, 0);
        if (best < 0 || ms < best) best = ms;
    }
    return static_cast<int>(std::min<int64_t>(best, INT_MAX));
}

// Shared by a run and its handle: cancelling sets the flag and wakes the run.
struct RunState {
    std::atomic<bool> cancelled{false};
    UniqueFd wake{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};

    void cancel() {
        cancelled = true;
        if (!wake.valid()) return;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake.get(), &one, sizeof one);
    }
};

BoundedProcessRunner::Output runUntilDone(const BoundedProcessRunner::Request& request, const RunState* state);

}  // namespace

namespace BoundedProcessRunner {

Output runBlocking(const Request& request) { return runUntilDone(request, nullptr); }

Cancellable run(Request request, MainQueue& queue, std::function<void(Output)> completion) {
    auto state = std::make_shared<RunState>();
    auto done = std::make_shared<std::function<void(Output)>>(std::move(completion));
    const MainQueue::Poster poster = queue.poster();
    // On the main queue: a run cancelled meanwhile delivers nothing.
    auto deliver = [state, done](Output out) {
        if (!state->cancelled && *done) (*done)(std::move(out));
    };
    const std::string program = request.executable.filename().string();
    try {
        std::thread([request = std::move(request), state, poster, deliver]() mutable {
            Output out = runUntilDone(request, state.get());
            if (state->cancelled) return;
            poster.post([deliver, out = std::move(out)]() mutable { deliver(std::move(out)); });
        }).detach();
    } catch (const std::system_error& e) {
        Log::app().error("Cannot start a thread for %{public}s: %{public}s", program, e.what());
        poster.post([deliver] { deliver(Output{}); });
    }
    return Cancellable([state] { state->cancel(); });
}

}  // namespace BoundedProcessRunner

namespace {

BoundedProcessRunner::Output runUntilDone(const BoundedProcessRunner::Request& request, const RunState* state) {
    using namespace BoundedProcessRunner;
    ChildProcessOptions options;
    options.executable = request.executable;
    options.arguments = request.arguments;
    options.environment = request.environment;
    options.currentDirectory = request.currentDirectory;
    options.output = ChildProcessOptions::Stream::pipe;

    std::error_code error;
    auto child = ChildProcess::spawn(options, error);
    if (!child) return Output{};  // status -1, nothing else

    const size_t limit = static_cast<size_t>(std::max<int64_t>(request.outputLimit, 0));
    Output out;
    out.stdout.reserve(std::min<size_t>(limit, 1 << 16));

    const auto launched = Clock::now();
    std::optional<Clock::time_point> timeoutAt = launched + seconds(request.timeout);
    std::optional<Clock::time_point> killAt, abandonAt;
    std::optional<Clock::time_point> cancelCheckAt;
    if (request.cancelled) cancelCheckAt = launched;
    bool exited = false;
    bool askedToStop = false;
    UniqueFd& pipe = child->output();
    char chunk[1 << 16];

    while (pipe.valid() || !exited) {
        auto now = Clock::now();
        bool stopNow = false;
        if (cancelCheckAt && now >= *cancelCheckAt) {
            cancelCheckAt = now + seconds(kCancelCheckInterval);
            if (request.cancelled()) {
                cancelCheckAt.reset();
                out.cancelled = true;
                stopNow = true;
            }
        }
        if (timeoutAt && now >= *timeoutAt) {
            out.timedOut = true;
            stopNow = true;
        }
        if (stopNow && timeoutAt) {
            timeoutAt.reset();
            cancelCheckAt.reset();
            child->signal(SIGTERM);
            killAt = now + seconds(kKillGrace);
        }
        if (killAt && now >= *killAt) {
            killAt.reset();
            child->signal(SIGKILL);
            abandonAt = now + seconds(kAbandonGrace);
        }
        if (abandonAt && now >= *abandonAt) {
            abandonAt.reset();
            pipe.reset();  // held open from outside the group: stop reading
        }
        if (!pipe.valid() && exited) break;  // nothing left to wait for

        if (state && state->cancelled) {
            // Nobody waits for this run any more: end it now.
            child->signal(SIGKILL);
            break;
        }

        pollfd fds[3];
        nfds_t n = 0;
        if (pipe.valid()) fds[n++] = {pipe.get(), POLLIN, 0};
        if (!exited) fds[n++] = {child->pidfd(), POLLIN, 0};
        if (state && state->wake.valid()) fds[n++] = {state->wake.get(), POLLIN, 0};
        int rc = ::poll(fds, n, pollTimeout(now, {timeoutAt, killAt, abandonAt, cancelCheckAt}));
        if (rc < 0 && errno != EINTR) {
            // Cannot wait on the program any more: stop it rather than wait blind.
            Log::app().error("Waiting on %{public}s failed: %{public}s", request.executable.filename().string(),
                             std::generic_category().message(errno));
            child->signal(SIGKILL);
            break;
        }
        if (rc <= 0) continue;

        for (nfds_t i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            if (state && fds[i].fd == state->wake.get()) continue;  // the flag is read at the top
            if (fds[i].fd == child->pidfd()) {
                exited = true;  // not reaped yet: the group may still be signalled
                continue;
            }
            // One read per wake-up, so deadlines are checked even while a
            // chatty child keeps the pipe full.
            {
                ssize_t got = ::read(pipe.get(), chunk, sizeof chunk);
                if (got < 0) {
                    if (errno != EAGAIN && errno != EINTR) pipe.reset();
                    continue;
                }
                if (got == 0) {
                    pipe.reset();
                    continue;
                }
                size_t room = limit - std::min(limit, out.stdout.size());
                size_t take = std::min(room, static_cast<size_t>(got));
                out.stdout.append(chunk, take);
                if (take < static_cast<size_t>(got)) {
                    out.truncated = true;
                    if (!exited && !askedToStop) {
                        askedToStop = true;
                        child->signal(SIGTERM);
                    }
                }
            }
        }
    }

    // Normally the program has exited by now; after a failure or a cancel it
    // has just been sent SIGKILL.
    out.status = child->reapWithin(ChildProcess::kReapBound).value_or(-1);
    return out;
}

}  // namespace
