#include "FailingPoll.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<nfds_t> gFailFrom{0};  // 0: every poll works

// The thread whose polls are interrupted (0: none), how often each of its
// waits is, and the state of the current run.
std::atomic<pid_t> gInterruptedThread{0};
std::atomic<int> gInterruptTimes{0};
std::atomic<int> gInterruptedInARow{0};
std::atomic<int> gInterruptions{0};

pid_t currentThread() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

}  // namespace

FailingPolls::FailingPolls(nfds_t minimumDescriptors) { gFailFrom = minimumDescriptors; }

FailingPolls::~FailingPolls() { gFailFrom = 0; }

InterruptedPolls::InterruptedPolls(int times) {
    gInterruptTimes = times;
    gInterruptedInARow = 0;
    gInterruptions = 0;
    gInterruptedThread = currentThread();
}

InterruptedPolls::~InterruptedPolls() { gInterruptedThread = 0; }

int InterruptedPolls::interruptions() const { return gInterruptions.load(); }

// Defined in the executable, this poll() is the one every caller in it uses,
// the code under test included.
extern "C" int poll(struct pollfd* fds, nfds_t nfds, int timeout) {
    const nfds_t failFrom = gFailFrom.load();
    if (failFrom != 0 && nfds >= failFrom) {
        errno = EINVAL;
        return -1;
    }
    const pid_t interrupted = gInterruptedThread.load();
    if (interrupted != 0 && interrupted == currentThread()) {
        if (gInterruptedInARow < gInterruptTimes) {
            ++gInterruptedInARow;
            ++gInterruptions;
            errno = EINTR;
            return -1;
        }
        gInterruptedInARow = 0;
    }
    timespec wait{timeout / 1000, (timeout % 1000) * 1000000L};
    return static_cast<int>(::syscall(SYS_ppoll, fds, nfds, timeout >= 0 ? &wait : nullptr, nullptr, 0));
}
