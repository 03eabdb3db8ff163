#include "App/SingleInstance.h"

#include "Platform/Log.h"

#include <QObject>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace SingleInstance {

namespace {

// The request pipe: set before the handler is installed, never closed.
int requestReadFd = -1;
int requestWriteFd = -1;

// The lock file's descriptor once this process holds its lock, the one the
// lock is taken and marked through: never closed, so the lock goes only with
// the process. Read by the signal handler.
std::atomic<int> heldLockFd{-1};
// Set once this process's quit has begun, whether it held the lock then or not.
std::atomic<bool> quitBegun{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "a signal handler reads and writes them");

// How often the lock is tried again when its holder ends while it is being asked.
constexpr int kRounds = 5;

// The holder's line: its pid and its start time, each right-aligned in its
// width, and a line feed.
constexpr int kPidWidth = 10;
constexpr int kStartWidth = 20;
constexpr std::size_t kLineSize = kPidWidth + 1 + kStartWidth + 1;
// How often a start reads the holder's line again while it names nobody.
constexpr auto kLineRetry = std::chrono::milliseconds(10);

// This process's line, made as claim() begins; empty when its start time
// cannot be read (it then writes none).
std::string ownLine;

extern "C" void onRequestSignal(int) {
    const int savedErrno = errno;
    const unsigned char byte = 1;
    // A full pipe already holds a request, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(requestWriteFd, &byte, 1);
    errno = savedErrno;
}

// Routes kRequestSignal into the pipe; false (the signal's default action
// kept) when no pipe can be made.
bool installHandler() {
    if (requestWriteFd >= 0) return true;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    requestReadFd = fds[0];
    requestWriteFd = fds[1];
    struct sigaction action {};
    action.sa_handler = onRequestSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(kRequestSignal, &action, nullptr);
    sigset_t request;
    sigemptyset(&request);
    sigaddset(&request, kRequestSignal);
    ::pthread_sigmask(SIG_UNBLOCK, &request, nullptr);
    return true;
}

// The bytes of the lock file: the first is held by the Korvid of the folder
// for as long as it runs; from the start of its quit its lock covers the
// second too.
enum class Record : off_t { runs = 0, quitting = 1 };

// A write lock on `length` bytes from `start`, as the open file description
// lock commands take it (l_pid 0).
struct flock range(off_t start, off_t length) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return lock;
}

// Takes this process's lock on the first `length` bytes through `fd`, or
// extends the one it holds there: async-signal-safe. False (errno set) when
// another holds one of them.
bool lockFirst(int fd, off_t length) {
    struct flock lock = range(0, length);
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// The lock on `which` that conflicts with one of ours; none when nothing holds one.
std::optional<struct flock> conflictOn(int fd, Record which) {
    struct flock lock = range(static_cast<off_t>(which), 1);
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) return std::nullopt;
    return lock;
}

// The start time (field 22 of /proc/<pid>/stat, clock ticks since the boot)
// of the process `pid`; none when it is not there or has ended (a zombie is
// still listed, with its pid and start time). `pid` 0 reads this process's.
std::optional<unsigned long long> startTimeOf(pid_t pid) {
    char path[32];
    if (pid == 0)
        std::snprintf(path, sizeof path, "/proc/self/stat");
    else
        std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char text[1024];
    const ssize_t size = ::read(fd, text, sizeof text);
    ::close(fd);
    if (size <= 0) return std::nullopt;
    std::string_view fields(text, static_cast<std::size_t>(size));
    // The command's name (field 2) may hold anything: the fields after it follow its last ')'.
    const std::size_t nameEnd = fields.rfind(')');
    if (nameEnd == std::string_view::npos) return std::nullopt;
    fields.remove_prefix(nameEnd + 1);
    for (int number = 3; number <= 22; ++number) {
        const std::size_t begin = fields.find_first_not_of(' ');
        if (begin == std::string_view::npos) return std::nullopt;
        fields.remove_prefix(begin);
        const std::string_view field = fields.substr(0, fields.find(' '));
        fields.remove_prefix(field.size());
        // The state: a zombie, or a process being reaped.
        if (number == 3 && (field == "Z" || field == "X" || field == "x")) return std::nullopt;
        if (number == 22) {
            unsigned long long start = 0;
            const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), start);
            if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
            return start;
        }
    }
    return std::nullopt;
}

// Reads the number right-aligned in `field`; false when it holds none.
template <typename Number>
bool readField(std::string_view field, Number& value) {
    const std::size_t begin = field.find_first_not_of(' ');
    if (begin == std::string_view::npos) return false;
    const auto [end, error] = std::from_chars(field.data() + begin, field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size();
}

// The pid the holder's line names, when that process lives and started when
// the line says; 0 otherwise.
pid_t namedHolder(int fd) {
    char line[kLineSize];
    if (::pread(fd, line, kLineSize, 0) != static_cast<ssize_t>(kLineSize) || line[kPidWidth] != ' ' ||
        line[kLineSize - 1] != '\n')
        return 0;
    pid_t pid = 0;
    unsigned long long start = 0;
    if (!readField(std::string_view(line, kPidWidth), pid) ||
        !readField(std::string_view(line + kPidWidth + 1, kStartWidth), start) || pid <= 0)
        return 0;
    return startTimeOf(pid) == start ? pid : 0;
}

// The Korvid holding the folder, as a start sees it.
struct Holder {
    pid_t pid = 0;  // 0 when it is not visible from here
    bool quitting = false;  // its own mark
};

// The holder of the lock on `fd`'s file; none when nothing holds it. A lock
// of a Korvid of the older kind names its pid (0 from another pid
// namespace); an open file description's lock names none (-1), and its
// holder's line is read, with `waitForLine` again for up to kLineWait while
// it names nobody (unless this process's quit begins meanwhile).
std::optional<Holder> holderOf(int fd, bool waitForLine) {
    const auto until = std::chrono::steady_clock::now() + kLineWait;
    for (;;) {
        const std::optional<struct flock> runs = conflictOn(fd, Record::runs);
        if (!runs) return std::nullopt;
        Holder holder;
        holder.pid = runs->l_pid > 0 ? runs->l_pid : runs->l_pid < 0 ? namedHolder(fd) : 0;
        if (holder.pid == 0 && runs->l_pid < 0 && waitForLine && !quitBegun.load() &&
            std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(kLineRetry);
            continue;
        }
        // The holder's mark is merged with its lock on the first byte into
        // one, so the lock found on the second byte starts at the first; one
        // on the second byte alone is another process's.
        const std::optional<struct flock> mark = conflictOn(fd, Record::quitting);
        holder.quitting = mark && mark->l_start == static_cast<off_t>(Record::runs);
        return holder;
    }
}

// Writes this process's line over the file's start, in place. A line that
// cannot be written leaves the holder's pid not visible to other starts,
// and this start goes on.
void writeLine(int fd, const std::filesystem::path& file) {
    if (ownLine.empty()) return;
    const ssize_t written = ::pwrite(fd, ownLine.data(), ownLine.size(), 0);
    if (written == static_cast<ssize_t>(ownLine.size())) return;
    Log::app().error("Cannot write this Korvid's pid into %{public}s (%{public}s): a start beside it does not see it",
                     file.string(), written < 0 ? std::strerror(errno) : "only part of it was written");
}

// Takes the lock of the folder; with it its quitting mark, in the same
// step, when this process's quit has begun already (a signal during the
// start), so that no start sees it run. Then writes who holds it. False
// (errno set) when it is held.
bool take(int fd, const std::filesystem::path& file) {
    const bool quitting = quitBegun.load();
    if (!lockFirst(fd, quitting ? 2 : 1)) return false;
    heldLockFd.store(fd);
    // A quit that began meanwhile found no lock to mark: it is marked here.
    // (Either this sees quitBegun, or the quit's mark sees heldLockFd.)
    if (!quitting && quitBegun.load()) lockFirst(fd, 2);
    writeLine(fd, file);
    return true;
}

// "pid N", or what a start knows of a Korvid whose pid is not visible here.
std::string named(pid_t pid) { return pid > 0 ? "pid " + std::to_string(pid) : "its pid is not visible here"; }

void logWait(const std::filesystem::path& folder, pid_t quitting) {
    Log::app().info("Korvid on %{public}s (%{public}s) is quitting: this start waits for it", folder.string(),
                    named(quitting));
}

// How a wait for a Korvid that is quitting ended.
struct Waited {
    enum How { took, handOver, outOfTime, stopped, failed } how = failed;
    // handOver: the Korvid that holds the folder now and is not quitting (0
    // when its pid is not visible here); outOfTime, stopped: the one still
    // quitting.
    pid_t holder = 0;
    int error = 0;  // failed: errno
};

// Waits until the quitting Korvid `quitting` has ended and takes its lock,
// looking every kRetry for at most `wait`. Another Korvid that takes the
// lock first (another start) ends the wait at once, unless it is quitting
// too: this start then waits for that one's end. A quit of this process
// (a termination signal) ends the wait too: it waits on no other Korvid.
Waited waitForQuit(const std::filesystem::path& folder, const std::filesystem::path& file, int fd, pid_t quitting,
                   std::chrono::milliseconds wait) {
    constexpr auto kRetry = std::chrono::milliseconds(50);
    auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (quitBegun.load()) return {Waited::stopped, quitting};
        if (take(fd, file)) return {Waited::took};
        if (errno != EAGAIN && errno != EACCES) return {Waited::failed, 0, errno};
        // A holder that does not mark a quit is a Korvid that runs, whether
        // its pid is visible or not; one that marks it is waited for in turn.
        if (const std::optional<Holder> holder = holderOf(fd, true)) {
            if (!holder->quitting) return {Waited::handOver, holder->pid};
            if (holder->pid != quitting) {
                quitting = holder->pid;
                until = std::chrono::steady_clock::now() + wait;
                logWait(folder, quitting);
            }
        }
        if (std::chrono::steady_clock::now() >= until) return {Waited::outOfTime, quitting};
        std::this_thread::sleep_for(kRetry);
    }
}

enum class Asked { yes, holderGone, cannot };

// Sends kRequestSignal to `holder` while it holds the lock on `fd`'s file:
// through a pidfd opened before the holder is confirmed (the lock held, its
// line naming it with its start time), so the signal reaches that very
// process or none.
Asked ask(int fd, pid_t holder) {
    const auto confirmed = [fd, holder] {
        const std::optional<Holder> found = holderOf(fd, false);
        return found && found->pid == holder;
    };
#if defined(SYS_pidfd_open) && defined(SYS_pidfd_send_signal)
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, holder, 0));
    if (pidfd >= 0) {
        Asked asked = Asked::holderGone;
        if (confirmed())
            asked = ::syscall(SYS_pidfd_send_signal, pidfd, kRequestSignal, nullptr, 0) == 0 ? Asked::yes
                    : errno == ESRCH                                                         ? Asked::holderGone
                                                                                             : Asked::cannot;
        ::close(pidfd);
        return asked;
    }
    if (errno == ESRCH) return Asked::holderGone;
    if (errno != ENOSYS) return Asked::cannot;
#endif
    // A kernel without pidfds: the pid, as confirmed a moment ago.
    if (!confirmed()) return Asked::holderGone;
    if (::kill(holder, kRequestSignal) == 0) return Asked::yes;
    return errno == ESRCH ? Asked::holderGone : Asked::cannot;
}

Claim unguarded(const std::filesystem::path& what, const std::string& why) {
    Log::app().error("Cannot lock %{public}s (%{public}s): a second Korvid on this folder is not kept out",
                     what.string(), why);
    return {};
}

}  // namespace

Claim claim(const std::filesystem::path& supportFolder, std::chrono::milliseconds quitWait) {
    // Before the lock: a holder must never be ended by a request.
    if (!installHandler())
        return unguarded(supportFolder, "no pipe for requests: " + std::string(std::strerror(errno)));
    std::error_code error;
    std::filesystem::create_directories(supportFolder, error);
    if (error) return unguarded(supportFolder, error.message());
    if (const std::optional<unsigned long long> start = startTimeOf(0)) {
        char line[kLineSize + 1];
        std::snprintf(line, sizeof line, "%*d %*llu\n", kPidWidth, static_cast<int>(::getpid()), kStartWidth, *start);
        ownLine = line;
    }
    const std::filesystem::path file = supportFolder / kLockFileName;
    // Kept open while this process holds the lock (heldLockFd); close-on-exec, so no child holds it open.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return unguarded(file, std::strerror(errno));
    // Closes `fd` (of no use to a process that holds no lock through it) and says why the folder is unguarded.
    const auto unguardedBy = [&file, fd](int errorNumber) {
        ::close(fd);
        return unguarded(file, std::strerror(errorNumber));
    };
    pid_t holder = 0;
    Asked asked = Asked::cannot;
    for (int round = 0; round < kRounds; ++round) {
        if (take(fd, file)) return {Outcome::holds, 0};
        if (errno != EAGAIN && errno != EACCES) return unguardedBy(errno);
        const std::optional<Holder> found = holderOf(fd, true);
        if (!found) continue;  // released meanwhile: try again
        holder = found->pid;
        // A quitting Korvid is waited for also when its pid is not visible here.
        if (found->quitting) {
            logWait(supportFolder, holder);
            const Waited waited = waitForQuit(supportFolder, file, fd, holder, quitWait);
            if (waited.how == Waited::took) return {Outcome::holds, 0};
            if (waited.how == Waited::failed) return unguardedBy(waited.error);
            if (waited.how == Waited::stopped) {
                ::close(fd);
                Log::app().info(
                    "This start on %{public}s was told to quit while it waited for Korvid (%{public}s): it ends "
                    "without coming up",
                    supportFolder.string(), named(waited.holder));
                return {Outcome::stopped, waited.holder};
            }
            if (waited.how == Waited::outOfTime) {
                ::close(fd);
                Log::app().error(
                    "Korvid (%{public}s) has not finished its quit in %g s: this start on %{public}s ends without "
                    "coming up",
                    named(waited.holder), std::chrono::duration<double>(quitWait).count(), supportFolder.string());
                return {Outcome::quitNotFinished, waited.holder};
            }
            // Another start came up meanwhile: asked as a Korvid that runs.
            holder = waited.holder;
        }
        if (holder == 0) break;
        // A start told to quit (a signal during its start) asks the Korvid that runs nothing.
        if (quitBegun.load()) {
            ::close(fd);
            Log::app().info(
                "This start on %{public}s was told to quit while Korvid (pid %d) runs there: it ends without asking "
                "it anything",
                supportFolder.string(), holder);
            return {Outcome::stopped, holder};
        }
        asked = ask(fd, holder);
        if (asked != Asked::holderGone) break;
    }
    // This process holds no lock through the file's descriptor: closing it releases nothing.
    ::close(fd);
    if (asked == Asked::yes)
        Log::app().info(
            "Korvid already runs on %{public}s (pid %d): asked it to bring its settings window forward; this start "
            "ends",
            supportFolder.string(), holder);
    else if (holder > 0)
        Log::app().info(
            "Korvid already runs on %{public}s (pid %d), which could not be asked for its settings window; this "
            "start ends",
            supportFolder.string(), holder);
    else
        Log::app().info("Korvid already runs on %{public}s (its pid is not visible here); this start ends",
                        supportFolder.string());
    return {Outcome::handedOver, holder};
}

bool markQuittingFromSignalHandler() noexcept {
    quitBegun.store(true);
    const int fd = heldLockFd.load();
    if (fd < 0) return true;  // claim() marks it as it takes the lock
    // The holder's lock, extended over the mark's byte.
    return lockFirst(fd, 2);
}

void markQuitting() {
    if (!markQuittingFromSignalHandler())
        Log::app().error("Cannot mark the quit in the instance lock: %{public}s", std::strerror(errno));
}

std::unique_ptr<QObject> onRequests(std::function<void()> request) {
    if (requestReadFd < 0) return std::make_unique<QObject>();
    auto notifier = std::make_unique<QSocketNotifier>(requestReadFd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [request = std::move(request)] {
        unsigned char buffer[64];
        while (::read(requestReadFd, buffer, sizeof buffer) > 0) {
        }
        request();
    });
    return notifier;
}

}  // namespace SingleInstance
