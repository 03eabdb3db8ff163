#include "Platform/Linux/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sched.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

namespace {

int pidfdSendSignal(int pidfd, int sig) {
    return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0));
}

std::error_code errnoError() { return {errno, std::generic_category()}; }

// A pipe whose ends are close-on-exec and never one of 0, 1, 2 (those are
// dup2 targets in the child; a pipe end already sitting there would keep its
// close-on-exec flag and vanish at exec).
bool makePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    for (int& fd : fds) {
        if (fd > 2) continue;
        int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        ::close(fd);
        fd = moved;
    }
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    return readEnd.valid() && writeEnd.valid();
}

void setNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& extra) {
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        auto eq = entry.find('=');
        std::string name(entry.substr(0, eq));
        if (!extra.contains(name)) out.emplace_back(entry);
    }
    for (const auto& [name, value] : extra) out.push_back(name + "=" + value);
    return out;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// The exit code for CLD_EXITED, the signal number for CLD_KILLED and CLD_DUMPED.
int32_t statusOf(const siginfo_t& info) { return info.si_status; }

// The kernel's signal set, as rt_sigprocmask and rt_sigaction take it.
using KernelSignalSet = uint64_t;
constexpr size_t kKernelSignalSetBytes = (NSIG - 1) / 8;
static_assert(kKernelSignalSetBytes <= sizeof(KernelSignalSet));

// What the child does between clone and exec, all of it prepared before the
// clone: the child may not allocate.
struct ChildSetup {
    int streams[3] = {-1, -1, -1};  // our pipe ends for 0, 1, 2; -1: /dev/null
    const char* directory = nullptr;
    const char* executable = nullptr;
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    bool endsWithParent = true;
    pid_t parent = -1;
    int openLimit = 1024;
    // Written by the child when it fails before or at its exec; read once
    // the clone has returned, which is after the child's exec or exit.
    int error = 0;
};

int openDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 65536;
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
}

// From here to runChild all runs in the child, which shares our memory until
// its exec and runs on a stack of its own while the thread that started it
// waits. So nothing there may allocate, take a lock or touch what another
// thread may hold: it calls the kernel through syscall() only, which also
// keeps the sanitizers' interceptors (sigaction, _exit, ...) out of it, and
// it is not instrumented (the sanitizers' bookkeeping is our memory too).
// The errno syscall() sets is the waiting thread's own (the child runs on
// that thread's storage), and nobody reads it before the clone returns.
#define KORVID_CHILD_SIDE __attribute__((noinline, no_sanitize("address", "undefined")))

[[noreturn]] KORVID_CHILD_SIDE void exitChild() {
    for (;;) ::syscall(SYS_exit_group, 127);
}

[[noreturn]] KORVID_CHILD_SIDE void failInChild(ChildSetup& setup) {
    setup.error = errno != 0 ? errno : EINVAL;
    exitChild();
}

// The child's side of spawn(), with every signal blocked until the exec.
KORVID_CHILD_SIDE int runChild(void* argument) {
    ChildSetup& setup = *static_cast<ChildSetup*>(argument);

    // Default dispositions: a handler of ours must never run here, in our memory.
    const KernelSignalSet byDefault[4] = {};  // a zeroed kernel sigaction: SIG_DFL, no flags, empty mask
    for (long sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP)
            ::syscall(SYS_rt_sigaction, sig, byDefault, nullptr, kKernelSignalSetBytes);

    if (setup.endsWithParent) {
        if (::syscall(SYS_prctl, PR_SET_PDEATHSIG, SIGTERM, 0, 0, 0) != 0) failInChild(setup);
        // A parent that ended before the line above never sends the signal:
        // the child is an orphan already and must not start.
        if (::syscall(SYS_getppid) != setup.parent) exitChild();
    }
    if (::syscall(SYS_setpgid, 0, 0) != 0) failInChild(setup);

    constexpr int kNullModes[3] = {O_RDONLY, O_WRONLY, O_WRONLY};
    for (int target = 0; target < 3; ++target) {
        long source = setup.streams[target];
        if (source < 0) {
            source = ::syscall(SYS_openat, AT_FDCWD, "/dev/null", kNullModes[target]);
            if (source < 0) failInChild(setup);
            if (source == target) continue;  // opened without close-on-exec, in place
        }
        // A pipe end is never 0, 1 or 2 (makePipe), so the two always differ here.
        if (::syscall(SYS_dup3, source, target, 0) < 0) failInChild(setup);
    }
    // Every other descriptor, the pipe ends and /dev/null just duplicated among them.
    if (::syscall(SYS_close_range, 3U, ~0U, 0U) != 0)
        for (long fd = 3; fd < setup.openLimit; ++fd) ::syscall(SYS_close, fd);

    if (setup.directory && ::syscall(SYS_chdir, setup.directory) != 0) failInChild(setup);
    const KernelSignalSet none = 0;
    ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &none, nullptr, kKernelSignalSetBytes);
    ::syscall(SYS_execve, setup.executable, setup.argv, setup.envp);
    failInChild(setup);
}

#undef KORVID_CHILD_SIDE

// A stack for the child while it runs in our memory, with a guard page below.
class ChildStack {
public:
    static constexpr size_t kSize = 64 * 1024;

    ChildStack() {
        const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        void* base = ::mmap(nullptr, kSize + page, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED) return;
        base_ = static_cast<char*>(base);
        length_ = kSize + page;
        ::mprotect(base_, page, PROT_NONE);
    }
    ~ChildStack() {
        if (base_) ::munmap(base_, length_);
    }
    ChildStack(const ChildStack&) = delete;
    ChildStack& operator=(const ChildStack&) = delete;

    bool valid() const { return base_ != nullptr; }
    void* top() const { return base_ + length_; }

private:
    char* base_ = nullptr;
    size_t length_ = 0;
};

}  // namespace

void ChildProcess::ignoreSigpipe() {
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

std::optional<std::filesystem::path> ChildProcess::findProgram(const std::string& program) {
    if (program.empty()) return std::nullopt;
    if (program.find('/') != std::string::npos) return std::filesystem::path(program);
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        // An empty entry would mean the current folder, which is never searched here.
        if (const std::string folder(rest.substr(0, colon)); !folder.empty()) {
            const std::filesystem::path candidate = std::filesystem::path(folder) / program;
            std::error_code ec;
            if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

std::error_code ChildProcess::launchDetached(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return std::make_error_code(std::errc::invalid_argument);
    const auto program = findProgram(arguments.front());
    if (!program) return std::make_error_code(std::errc::no_such_file_or_directory);
    ChildProcessOptions options;
    options.executable = *program;
    options.arguments.assign(arguments.begin() + 1, arguments.end());
    options.endsWithParent = false;
    std::error_code error;
    auto child = spawn(options, error);
    if (!child) return error;
    // Owned by the reaper thread, which blocks until the program ends,
    // however long after. Without that thread the program still runs on and,
    // once it ends, stays a zombie until we quit: better than killing it.
    ChildProcess* running = child.release();
    try {
        std::thread([running] { std::unique_ptr<ChildProcess>(running)->reap(); }).detach();
    } catch (const std::system_error&) {
    }
    return {};
}

std::unique_ptr<ChildProcess> ChildProcess::spawn(const ChildProcessOptions& options, std::error_code& error) {
    ignoreSigpipe();
    error.clear();
    std::unique_ptr<ChildProcess> child(new ChildProcess());

    using Stream = ChildProcessOptions::Stream;
    UniqueFd childIn, childOut, childErr;
    if (options.input == Stream::pipe && !makePipe(childIn, child->input_)) return error = errnoError(), nullptr;
    if (options.output == Stream::pipe && !makePipe(child->output_, childOut)) return error = errnoError(), nullptr;
    if (options.error == Stream::pipe && !makePipe(child->error_, childErr)) return error = errnoError(), nullptr;

    std::vector<std::string> argvStrings{options.executable.string()};
    argvStrings.insert(argvStrings.end(), options.arguments.begin(), options.arguments.end());
    std::vector<std::string> envStrings = mergedEnvironment(options.environment);
    auto argv = pointers(argvStrings);
    auto envp = pointers(envStrings);
    const std::string directory = options.currentDirectory ? options.currentDirectory->string() : std::string();

    ChildSetup setup;
    setup.streams[0] = childIn.valid() ? childIn.get() : -1;
    setup.streams[1] = childOut.valid() ? childOut.get() : -1;
    setup.streams[2] = childErr.valid() ? childErr.get() : -1;
    setup.directory = options.currentDirectory ? directory.c_str() : nullptr;
    setup.executable = argvStrings.front().c_str();
    setup.argv = argv.data();
    setup.envp = envp.data();
    setup.endsWithParent = options.endsWithParent;
    setup.parent = ::getpid();
    setup.openLimit = openDescriptorLimit();
    ChildStack stack;
    if (!stack.valid()) return error = errnoError(), nullptr;

    // The child shares our memory and this thread waits until it has called
    // exec or ended (CLONE_VFORK), so no page of ours is copied and no fork
    // handler runs. Every signal is blocked across the clone, glibc's own
    // too: a handler running in the child before it reset the dispositions
    // would act for us in our memory (write to our signal pipe, say).
    KernelSignalSet all = ~KernelSignalSet{0}, previous = 0;
    ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &all, &previous, kKernelSignalSetBytes);
    // Also binds syscall() and errno's accessor here, should the program bind
    // lazily: the child must not run the dynamic linker's resolver.
    errno = 0;
    int pidfd = -1;
    const pid_t pid = ::clone(runChild, stack.top(), CLONE_VM | CLONE_VFORK | CLONE_PIDFD | SIGCHLD, &setup, &pidfd);
    const int cloneError = errno;
    ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &previous, nullptr, kKernelSignalSetBytes);
    if (pid < 0) {
        error = {cloneError, std::generic_category()};
        return nullptr;
    }
    child->pid_ = pid;
    child->pidfd_.reset(pidfd);
    if (setup.error != 0) {
        // The child ended before or at its exec; it was never anyone else's to reap.
        child->reap();
        error = {setup.error, std::generic_category()};
        return nullptr;
    }
    for (UniqueFd* fd : {&child->input_, &child->output_, &child->error_})
        if (fd->valid()) setNonBlocking(fd->get());
    return child;
}

ChildProcess::~ChildProcess() {
    if (pid_ <= 0) return;
    bool needsReap;
    {
        std::lock_guard lock(mutex_);
        needsReap = !reaped_;
    }
    if (needsReap) {
        signal(SIGKILL);
        reapWithin(kReapBound);
    }
}

bool ChildProcess::signal(int sig) {
    std::lock_guard lock(mutex_);
    if (reaped_ || pid_ <= 0) return false;
    if (::kill(-pid_, sig) == 0) return true;
    // The child may have left its group; the pidfd still names it exactly.
    return pidfdSendSignal(pidfd_.get(), sig) == 0;
}

std::optional<int32_t> ChildProcess::exitStatusIfExited() {
    std::lock_guard lock(mutex_);
    if (reaped_) return status_;
    siginfo_t info{};
    if (waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd_.get()), &info, WEXITED | WNOHANG | WNOWAIT) !=
            0 ||
        info.si_pid == 0)
        return std::nullopt;
    return statusOf(info);
}

int32_t ChildProcess::reap() {
    std::optional<int32_t> status;
    while (!(status = reapWithin(3600))) {
    }
    return *status;
}

std::optional<int32_t> ChildProcess::reapWithin(double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(std::max(seconds, 0.0)));
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (reaped_) return status_;
            siginfo_t info{};
            int rc;
            while ((rc = waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd_.get()), &info,
                                WEXITED | WNOHANG)) != 0 &&
                   errno == EINTR) {
            }
            if (rc != 0) {
                // Nothing left to wait for (someone else reaped it): report a failure, once.
                reaped_ = true;
                status_ = -1;
                return status_;
            }
            if (info.si_pid != 0) {
                reaped_ = true;
                status_ = statusOf(info);
                return status_;
            }
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return std::nullopt;
        // Wait without the lock so signal() stays available meanwhile. A
        // failing poll must not turn into a busy loop or an endless wait.
        pollfd p{pidfd_.get(), POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 1000))) < 0 && errno != EINTR)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool ChildProcess::isReaped() const {
    std::lock_guard lock(mutex_);
    return reaped_;
}
