#include "countwell/tallyloom-core/capture/LiveChild.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "countwell/tallyloom-core/cycle/ChildProcessGroups.h"

extern char** environ;

namespace tallyloom {
namespace {

std::string errorText(int code) { return std::strerror(code); }

// A pipe whose ends are close-on-exec and never 0, 1 or 2 (those are the
// child's dup2 targets; an end already sitting there would vanish at exec).
bool makePipe(int& readEnd, int& writeEnd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    for (int& fd : fds) {
        if (fd > 2) continue;
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        ::close(fd);
        fd = moved;
    }
    if (fds[0] < 0 || fds[1] < 0) {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
        errno = EMFILE;
        return false;
    }
    readEnd = fds[0];
    writeEnd = fds[1];
    return true;
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

std::vector<std::string> childEnvironment(const LiveChildCommand& command) {
    auto replaced = [&](std::string_view name) {
        if (command.path_env && name == "PATH") return true;
        for (const auto& [added, value] : command.added_env)
            if (added == name) return true;
        return false;
    };
    std::vector<std::string> out;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        if (!replaced(text.substr(0, text.find('=')))) out.emplace_back(text);
    }
    if (command.path_env) out.push_back("PATH=" + *command.path_env);
    for (const auto& [name, value] : command.added_env) out.push_back(name + "=" + value);
    return out;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (auto& text : strings) out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

int remainingMs(LiveChild::Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - LiveChild::Clock::now()).count();
    if (left <= 0) return 0;
    return left > 1000000 ? 1000000 : int(left);
}

// Blocks SIGTERM in this thread for its lifetime, so that the handler cannot
// run between the start of a child and the recording of its group.
class TermBlock {
public:
    TermBlock() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set, &m_old);
    }
    ~TermBlock() { pthread_sigmask(SIG_SETMASK, &m_old, nullptr); }
    TermBlock(const TermBlock&) = delete;
    TermBlock& operator=(const TermBlock&) = delete;

private:
    sigset_t m_old;
};

}  // namespace

Result<std::unique_ptr<LiveChild>> LiveChild::start(const LiveChildCommand& command) {
    // A child that closes its input must not end us through SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<LiveChild> child(new LiveChild());
    int childIn = -1, childOut = -1;
    auto fail = [&](int code) {
        closeFd(childIn);
        closeFd(childOut);
        return Error{errorText(code)};
    };
    if (command.input_pipe && !makePipe(childIn, child->m_input)) return fail(errno);
    if (command.output_pipe && !makePipe(child->m_output, childOut)) return fail(errno);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    auto wire = [&](int pipeEnd, int target, int nullMode) {
        if (pipeEnd >= 0)
            posix_spawn_file_actions_adddup2(&actions, pipeEnd, target);
        else
            posix_spawn_file_actions_addopen(&actions, target, "/dev/null", nullMode, 0);
    };
    wire(childIn, STDIN_FILENO, O_RDONLY);
    wire(childOut, STDOUT_FILENO, O_WRONLY);
    wire(-1, STDERR_FILENO, O_WRONLY);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (command.working_dir) posix_spawn_file_actions_addchdir_np(&actions, command.working_dir->c_str());

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t empty, all;
    sigemptyset(&empty);
    sigfillset(&all);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setsigmask(&attr, &empty);
    posix_spawnattr_setsigdefault(&attr, &all);  // our ignored SIGPIPE must not be inherited
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argvStrings{command.program.string()};
    argvStrings.insert(argvStrings.end(), command.arguments.begin(), command.arguments.end());
    std::vector<std::string> envStrings = childEnvironment(command);
    auto argv = pointers(argvStrings);
    auto envp = pointers(envStrings);

    int rc;
    {
        TermBlock block;
        pid_t pid = -1;
        rc = posix_spawn(&pid, command.program.c_str(), &actions, &attr, argv.data(), envp.data());
        if (rc == 0) {
            child->m_pid = pid;
            child->m_registered = ChildProcessGroups::add(pid);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    closeFd(childIn);
    closeFd(childOut);
    if (rc != 0) return Error{errorText(rc)};
    return child;
}

LiveChild::~LiveChild() { kill_group(); }

void LiveChild::close_input() { closeFd(m_input); }

Status LiveChild::write_input(std::string_view bytes) {
    if (m_input < 0) return Error{errorText(EBADF)};
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_input, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return Error{errorText(errno)};
        }
        bytes.remove_prefix(size_t(written));
    }
    return {};
}

bool LiveChild::has_exited() const {
    if (m_reaped) return true;
    if (m_pid <= 0) return false;
    siginfo_t info{};
    // WNOWAIT leaves the child a zombie: its id, and so its group id, stays
    // taken until kill_group has signalled the group and reaped it.
    if (::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno == ECHILD;
    return info.si_pid == m_pid;
}

bool LiveChild::wait_until(Clock::time_point deadline) const {
    while (!has_exited()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void LiveChild::kill_group() {
    if (m_pid > 0 && !m_reaped) {
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
        // The group is dead now; forget it before the id can be reused.
        if (m_registered) ChildProcessGroups::remove(m_pid);
        m_registered = false;
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_reaped = true;
    }
    closeFd(m_input);
    closeFd(m_output);
}

namespace LiveChildSupport {

bool wait_readable(int fd, LiveChild::Clock::time_point deadline) {
    while (true) {
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, remainingMs(deadline));
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return true;  // let the read report it
    }
}

CappedOutput read_capped(int fd, size_t cap, LiveChild::Clock::time_point deadline) {
    CappedOutput out;
    char buffer[8192];
    while (out.bytes.size() < cap) {
        if (!wait_readable(fd, deadline)) return out;
        const size_t want = std::min(sizeof buffer, cap - out.bytes.size());
        const ssize_t got = ::read(fd, buffer, want);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            out.ended = true;
            return out;
        }
        out.bytes.append(buffer, size_t(got));
    }
    out.ended = true;  // the cap counts as the end of what we take
    return out;
}

}  // namespace LiveChildSupport

}  // namespace tallyloom
