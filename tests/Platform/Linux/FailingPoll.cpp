#include "FailingPoll.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<nfds_t> gFailFrom{0};  // 0: every poll works

}  // namespace

FailingPolls::FailingPolls(nfds_t minimumDescriptors) { gFailFrom = minimumDescriptors; }

FailingPolls::~FailingPolls() { gFailFrom = 0; }

// Defined in the executable, this poll() is the one every caller in it uses,
// the code under test included.
extern "C" int poll(struct pollfd* fds, nfds_t nfds, int timeout) {
    const nfds_t failFrom = gFailFrom.load();
    if (failFrom != 0 && nfds >= failFrom) {
        errno = EINVAL;
        return -1;
    }
    timespec wait{timeout / 1000, (timeout % 1000) * 1000000L};
    return static_cast<int>(::syscall(SYS_ppoll, fds, nfds, timeout >= 0 ? &wait : nullptr, nullptr, 0));
}
