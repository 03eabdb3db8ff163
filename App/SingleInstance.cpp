#include "App/SingleInstance.h"

#include "Platform/Log.h"

#include <QObject>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <optional>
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

// The lock file's descriptor once this process holds its lock: never
// closed, so the lock goes only with the process. Read by the signal handler.
std::atomic<int> heldLockFd{-1};
// Set once this process's quit has begun, whether it held the lock then or not.
std::atomic<bool> quitBegun{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "a signal handler reads and writes them");

// How often the lock is tried again when its holder ends while it is being asked.
constexpr int kRounds = 5;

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

// The records of the lock file: the first byte is held by the Korvid of the
// folder for as long as it runs, the second from the start of its quit.
enum class Record : off_t { runs = 0, quitting = 1 };

struct flock record(Record which, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(which);
    lock.l_len = 1;
    return lock;
}

// The pid holding a lock on `which` that conflicts with ours: none when
// nothing holds one, 0 when the holder is not visible from here.
std::optional<pid_t> holderOf(int fd, Record which = Record::runs) {
    struct flock lock = record(which, F_WRLCK);
    if (::fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) return std::nullopt;
    return lock.l_pid > 0 ? lock.l_pid : 0;
}

// Takes the lock of the folder; with it its quitting mark, in the same
// step, when this process's quit has begun already (a signal during the
// start), so that no start sees it run. False (errno set) when it is held.
bool take(int fd) {
    const bool quitting = quitBegun.load();
    struct flock lock = record(Record::runs, F_WRLCK);
    if (quitting) lock.l_len = 2;  // both records
    if (::fcntl(fd, F_SETLK, &lock) != 0) return false;
    heldLockFd.store(fd);
    // A quit that began meanwhile found no lock to mark: it is marked here.
    // (Either this sees quitBegun, or the quit's mark sees heldLockFd.)
    if (!quitting && quitBegun.load()) {
        struct flock mark = record(Record::quitting, F_WRLCK);
        ::fcntl(fd, F_SETLK, &mark);
    }
    return true;
}

void logWait(const std::filesystem::path& folder, pid_t quitting) {
    Log::app().info("Korvid on %{public}s (pid %d) is quitting: this start waits for it", folder.string(), quitting);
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
Waited waitForQuit(const std::filesystem::path& folder, int fd, pid_t quitting, std::chrono::milliseconds wait) {
    constexpr auto kRetry = std::chrono::milliseconds(50);
    auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (quitBegun.load()) return {Waited::stopped, quitting};
        if (take(fd)) return {Waited::took};
        if (errno != EAGAIN && errno != EACCES) return {Waited::failed, 0, errno};
        if (const std::optional<pid_t> holder = holderOf(fd); holder && *holder != quitting) {
            if (!holderOf(fd, Record::quitting)) return {Waited::handOver, *holder};
            quitting = *holder;
            until = std::chrono::steady_clock::now() + wait;
            logWait(folder, quitting);
        }
        if (std::chrono::steady_clock::now() >= until) return {Waited::outOfTime, quitting};
        std::this_thread::sleep_for(kRetry);
    }
}

enum class Asked { yes, holderGone, cannot };

// Sends kRequestSignal to `holder` while it holds the lock on `fd`: through
// a pidfd taken before the holder is confirmed, so the signal reaches that
// very process or none.
Asked ask(int fd, pid_t holder) {
#if defined(SYS_pidfd_open) && defined(SYS_pidfd_send_signal)
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, holder, 0));
    if (pidfd >= 0) {
        Asked asked = Asked::holderGone;
        if (holderOf(fd) == holder)
            asked = ::syscall(SYS_pidfd_send_signal, pidfd, kRequestSignal, nullptr, 0) == 0 ? Asked::yes
                    : errno == ESRCH                                                         ? Asked::holderGone
                                                                                             : Asked::cannot;
        ::close(pidfd);
        return asked;
    }
    if (errno == ESRCH) return Asked::holderGone;
    if (errno != ENOSYS) return Asked::cannot;
#endif
    // A kernel without pidfds: the pid, as the lock named it a moment ago.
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
    const std::filesystem::path file = supportFolder / kLockFileName;
    // Kept open while this process holds the lock (heldLockFd); close-on-exec, so no child holds it open.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return unguarded(file, std::strerror(errno));
    // Closes `fd` (of no use to a process that holds no lock on it) and says why the folder is unguarded.
    const auto unguardedBy = [&file, fd](int errorNumber) {
        ::close(fd);
        return unguarded(file, std::strerror(errorNumber));
    };
    pid_t holder = 0;
    Asked asked = Asked::cannot;
    for (int round = 0; round < kRounds; ++round) {
        if (take(fd)) return {Outcome::holds, 0};
        if (errno != EAGAIN && errno != EACCES) return unguardedBy(errno);
        const std::optional<pid_t> found = holderOf(fd);
        if (!found) continue;  // released meanwhile: try again
        holder = *found;
        if (holder == 0) break;
        if (holderOf(fd, Record::quitting)) {
            logWait(supportFolder, holder);
            const Waited waited = waitForQuit(supportFolder, fd, holder, quitWait);
            if (waited.how == Waited::took) return {Outcome::holds, 0};
            if (waited.how == Waited::failed) return unguardedBy(waited.error);
            if (waited.how == Waited::stopped) {
                ::close(fd);
                Log::app().info(
                    "This start on %{public}s was told to quit while it waited for Korvid (pid %d): it ends without "
                    "coming up",
                    supportFolder.string(), waited.holder);
                return {Outcome::stopped, waited.holder};
            }
            if (waited.how == Waited::outOfTime) {
                ::close(fd);
                Log::app().error(
                    "Korvid (pid %d) has not finished its quit in %g s: this start on %{public}s ends without "
                    "coming up",
                    waited.holder, std::chrono::duration<double>(quitWait).count(), supportFolder.string());
                return {Outcome::quitNotFinished, waited.holder};
            }
            // Another start came up meanwhile: asked as a Korvid that runs.
            holder = waited.holder;
            if (holder == 0) break;
        }
        asked = ask(fd, holder);
        if (asked != Asked::holderGone) break;
    }
    // This process holds no lock on the file: closing it releases nothing.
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
    struct flock lock = record(Record::quitting, F_WRLCK);
    return ::fcntl(fd, F_SETLK, &lock) == 0;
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
