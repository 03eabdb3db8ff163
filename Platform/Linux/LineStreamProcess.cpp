#include "Platform/Linux/LineStreamProcess.h"

#include "IslandCore/Foundation/LineBuffer.h"
#include "Platform/Linux/ChildProcess.h"
#include "Platform/Log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

// Length of the UTF-8 sequence a lead byte starts, 0 for a byte that cannot lead.
size_t sequenceLength(unsigned char c) {
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t len = sequenceLength(c);
        if (len == 0 || i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        auto c1 = static_cast<unsigned char>(s[i + 1 < s.size() ? i + 1 : i]);
        if (len == 3 && ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F))) return false;  // overlong, surrogate
        if (len == 4 && ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F))) return false;  // overlong, > U+10FFFF
        i += len;
    }
    return true;
}

// The first `limit` bytes of `chunk`, without a character that the cut split.
std::string_view headOf(std::string_view chunk, size_t limit) {
    if (chunk.size() <= limit) return chunk;
    std::string_view head = chunk.substr(0, limit);
    for (size_t back = 1; back <= 3 && back <= head.size(); ++back) {
        auto c = static_cast<unsigned char>(head[head.size() - back]);
        if ((c & 0xC0) == 0x80) continue;  // continuation byte: keep looking for the lead
        if (sequenceLength(c) > back) head.remove_suffix(back);
        break;
    }
    return head;
}

}  // namespace

struct LineStreamProcess::Core {
    ChildProcessOptions options;
    MainQueue::Poster queue;  // drops what is posted once the queue is gone
    LineHandler onLine;
    ExitHandler onExit;

    mutable std::mutex mutex;  // guards everything below
    std::unique_ptr<ChildProcess> child;
    LineBuffer buffer;
    bool started = false;
    bool stopped = false;
    std::string pendingInput;
    std::optional<Clock::time_point> killAt;
    UniqueFd wake;  // eventfd that interrupts the reader's poll

    std::atomic<bool> ownerAlive{true};  // false once the owner is gone; the reader looks too

    explicit Core(int64_t maxLineBytes) : buffer(maxLineBytes) {}

    void wakeReader() {
        if (!wake.valid()) return;
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wake.get(), &one, sizeof one);
    }

    // Writes as much pending input as the pipe takes. Caller holds the lock.
    void flushInputLocked() {
        UniqueFd& in = child->input();
        while (in.valid() && !pendingInput.empty()) {
            ssize_t n = ::write(in.get(), pendingInput.data(), pendingInput.size());
            if (n > 0) {
                pendingInput.erase(0, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return;
            // The child closed its input: later writes are skipped.
            in.reset();
            pendingInput.clear();
        }
    }

    void deliverLines(std::vector<std::string> lines, const std::shared_ptr<Core>& self) {
        queue.post([self, lines = std::move(lines)] {
            for (const auto& line : lines) {
                if (!self->ownerAlive.load()) return;
                self->onLine(line);
            }
        });
    }

    void logStderr(std::string_view chunk) {
        std::string_view head = headOf(chunk, kStderrLogBytes);
        if (head.empty() || !isValidUtf8(head)) return;
        Log::music().error("helper stderr: %{private}s", head);
    }

    void run(const std::shared_ptr<Core>& self);
};

void LineStreamProcess::Core::run(const std::shared_ptr<Core>& self) {
    ChildProcess& proc = *child;  // set before the thread starts, never replaced
    bool exited = false;
    std::optional<Clock::time_point> drainUntil;
    char chunk[1 << 16];

    auto readOnce = [&](UniqueFd& fd) -> std::optional<std::string_view> {
        ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n > 0) return std::string_view(chunk, static_cast<size_t>(n));
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) fd.reset();
        return std::nullopt;
    };

    for (;;) {
        auto now = Clock::now();
        bool wantWrite;
        std::optional<Clock::time_point> killDeadline;
        {
            std::lock_guard lock(mutex);
            if (killAt && now >= *killAt) {
                killAt.reset();
                proc.signal(SIGKILL);  // this thread is the only one that reaps
            }
            killDeadline = killAt;
            wantWrite = proc.input().valid() && !pendingInput.empty();
        }
        // Once the owner is gone nobody waits for the rest of the output.
        if (exited && !ownerAlive.load()) drainUntil = now;
        if (drainUntil && now >= *drainUntil) {
            // A descendant keeps the output open after the child ended.
            proc.output().reset();
            proc.error().reset();
        }
        if (exited && !proc.output().valid() && !proc.error().valid()) break;

        pollfd fds[5];
        nfds_t n = 0;
        fds[n++] = {wake.get(), POLLIN, 0};
        int outIndex = -1, errIndex = -1, exitIndex = -1, inIndex = -1;
        if (proc.output().valid()) outIndex = static_cast<int>(n), fds[n++] = {proc.output().get(), POLLIN, 0};
        if (proc.error().valid()) errIndex = static_cast<int>(n), fds[n++] = {proc.error().get(), POLLIN, 0};
        if (!exited) exitIndex = static_cast<int>(n), fds[n++] = {proc.pidfd(), POLLIN, 0};
        if (wantWrite) inIndex = static_cast<int>(n), fds[n++] = {proc.input().get(), POLLOUT, 0};

        int timeout = -1;
        for (const auto& d : {killDeadline, drainUntil}) {
            if (!d) continue;
            auto ms = std::clamp<int64_t>(std::chrono::ceil<std::chrono::milliseconds>(*d - now).count(), 0, INT_MAX);
            timeout = timeout < 0 ? static_cast<int>(ms) : std::min(timeout, static_cast<int>(ms));
        }
        int rc = ::poll(fds, n, timeout);
        if (rc < 0 && errno != EINTR) {
            // Cannot wait on the child any more: stop it rather than wait blind.
            Log::music().error("Waiting on %{public}s failed: %{public}s", options.executable.filename().string(),
                               std::generic_category().message(errno));
            proc.signal(SIGKILL);
            break;
        }
        if (rc <= 0) continue;

        if (fds[0].revents) {
            uint64_t count;
            [[maybe_unused]] ssize_t r = ::read(wake.get(), &count, sizeof count);
        }
        if (outIndex >= 0 && fds[outIndex].revents) {
            if (auto data = readOnce(proc.output())) {
                std::vector<std::string> lines;
                {
                    std::lock_guard lock(mutex);
                    lines = buffer.append(*data);
                }
                if (!lines.empty()) deliverLines(std::move(lines), self);
            }
        }
        if (errIndex >= 0 && fds[errIndex].revents) {
            if (auto data = readOnce(proc.error())) logStderr(*data);
        }
        if (exitIndex >= 0 && fds[exitIndex].revents) {
            exited = true;  // keep reading what is left in the pipes
            drainUntil = Clock::now() + seconds(kDrainGrace);
        }
        if (inIndex >= 0 && fds[inIndex].revents) {
            std::lock_guard lock(mutex);
            if (fds[inIndex].revents & (POLLERR | POLLHUP)) {
                proc.input().reset();
                pendingInput.clear();
            } else {
                flushInputLocked();
            }
        }
    }

    // Normally the child has exited by now; after a failure it was just sent SIGKILL.
    const int32_t status = proc.reapWithin(ChildProcess::kReapBound).value_or(-1);
    {
        std::lock_guard lock(mutex);
        proc.input().reset();
        if (stopped) return;
    }
    queue.post([self, status] {
        bool stoppedMeanwhile;
        {
            std::lock_guard lock(self->mutex);
            stoppedMeanwhile = self->stopped;
        }
        if (self->ownerAlive.load() && !stoppedMeanwhile) self->onExit(status);
    });
}

LineStreamProcess::LineStreamProcess(std::filesystem::path executable, std::vector<std::string> arguments,
                                     std::map<std::string, std::string> environment, int64_t maxLineBytes,
                                     MainQueue& queue, LineHandler onLine, ExitHandler onExit, RunningHandler onRunning)
    : core_(std::make_shared<Core>(maxLineBytes)), onRunning_(std::move(onRunning)) {
    core_->options.executable = std::move(executable);
    core_->options.arguments = std::move(arguments);
    core_->options.environment = std::move(environment);
    core_->options.input = ChildProcessOptions::Stream::pipe;
    core_->options.output = ChildProcessOptions::Stream::pipe;
    core_->options.error = ChildProcessOptions::Stream::pipe;
    core_->queue = queue.poster();
    core_->onLine = std::move(onLine);
    core_->onExit = std::move(onExit);
}

LineStreamProcess::~LineStreamProcess() {
    core_->ownerAlive.store(false);
    stop();
    {
        // A child still there kEndGrace from now is killed rather than waited for.
        std::lock_guard lock(core_->mutex);
        const auto end = Clock::now() + seconds(kEndGrace);
        if (core_->killAt && *core_->killAt > end) core_->killAt = end;
    }
    core_->wakeReader();
    if (reader_.joinable()) reader_.join();
}

std::error_code LineStreamProcess::start() {
    int32_t pid = 0;
    {
        std::lock_guard lock(core_->mutex);
        if (core_->started || core_->stopped) return std::make_error_code(std::errc::operation_not_permitted);
        core_->wake.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!core_->wake.valid()) return {errno, std::generic_category()};
        std::error_code error;
        core_->child = ChildProcess::spawn(core_->options, error);
        if (!core_->child) return error;
        core_->started = true;
        pid = static_cast<int32_t>(core_->child->pid());
        reader_ = std::thread([core = core_] { core->run(core); });
    }
    if (onRunning_) onRunning_(pid);
    return {};
}

void LineStreamProcess::send(std::string_view line) {
    Core& c = *core_;
    std::lock_guard lock(c.mutex);
    if (!c.started || c.stopped || !c.child->input().valid()) return;
    const size_t size = line.size() + 1;
    if (c.pendingInput.size() + size > kMaxPendingInput && !c.pendingInput.empty()) {
        Log::music().error("helper input is full: dropped a line of %{public}lld bytes", static_cast<int64_t>(size));
        return;
    }
    c.pendingInput.append(line);
    c.pendingInput.push_back('\n');
    c.flushInputLocked();
    if (!c.pendingInput.empty()) c.wakeReader();
}

void LineStreamProcess::stop() {
    Core& c = *core_;
    std::lock_guard lock(c.mutex);
    if (c.stopped) return;
    c.stopped = true;
    if (!c.started) return;
    // End of input first: a well-behaved child finishes on its own.
    c.child->input().reset();
    c.pendingInput.clear();
    if (c.child->signal(SIGTERM)) {
        c.killAt = Clock::now() + seconds(kKillGrace);
        c.wakeReader();
    }
}

int64_t LineStreamProcess::droppedLines() const {
    std::lock_guard lock(core_->mutex);
    return core_->buffer.droppedLines();
}

int32_t LineStreamProcess::pid() const {
    std::lock_guard lock(core_->mutex);
    return core_->child ? static_cast<int32_t>(core_->child->pid()) : 0;
}

LineStreamChild::Factory LineStreamProcess::factory(MainQueue& queue) {
    return [&queue](Spec spec, LineHandler onLine, ExitHandler onExit) -> std::unique_ptr<LineStreamChild> {
        return std::make_unique<LineStreamProcess>(std::move(spec.executable), std::move(spec.arguments),
                                                   std::move(spec.environment), spec.maxLineBytes, queue,
                                                   std::move(onLine), std::move(onExit), std::move(spec.onRunning));
    };
}
