#include "App/SingleInstance.h"

#include "Platform/Log.h"

#include <QObject>
#include <QSocketNotifier>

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

// The lock file's descriptor while this process holds its lock: never
// closed, so the lock goes only with the process.
int heldLockFd = -1;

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

// Takes the lock of a Korvid that is quitting once it has ended, trying
// every kRetry until kQuitWait has passed; false if it never came free.
bool takeAfterQuit(int fd) {
    constexpr auto kRetry = std::chrono::milliseconds(50);
    const auto until = std::chrono::steady_clock::now() + kQuitWait;
    do {
        struct flock lock = record(Record::runs, F_WRLCK);
        if (::fcntl(fd, F_SETLK, &lock) == 0) return true;
        if (errno != EAGAIN && errno != EACCES) return false;
        std::this_thread::sleep_for(kRetry);
    } while (std::chrono::steady_clock::now() < until);
    return false;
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

Claim claim(const std::filesystem::path& supportFolder) {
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
    pid_t holder = 0;
    Asked asked = Asked::cannot;
    for (int round = 0; round < kRounds; ++round) {
        struct flock lock = record(Record::runs, F_WRLCK);
        if (::fcntl(fd, F_SETLK, &lock) == 0) {
            heldLockFd = fd;
            return {Outcome::holds, 0};
        }
        if (errno != EAGAIN && errno != EACCES) {
            const std::string why = std::strerror(errno);
            ::close(fd);
            return unguarded(file, why);
        }
        const std::optional<pid_t> found = holderOf(fd);
        if (!found) continue;  // released meanwhile: try again
        holder = *found;
        if (holder == 0) break;
        if (holderOf(fd, Record::quitting)) {
            Log::app().info("Korvid on %{public}s (pid %d) is quitting: this start waits for it",
                            supportFolder.string(), holder);
            if (takeAfterQuit(fd)) {
                heldLockFd = fd;
                return {Outcome::holds, 0};
            }
            // It never ended: asked as a Korvid that runs.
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

void markQuitting() {
    if (heldLockFd < 0) return;
    struct flock lock = record(Record::quitting, F_WRLCK);
    if (::fcntl(heldLockFd, F_SETLK, &lock) != 0)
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
