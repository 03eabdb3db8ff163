#pragma once

// A support folder's instance lock (App/SingleInstance) as a start reads it,
// for tests that look at it from outside a Korvid: open file description
// locks on the first byte of Korvid.lock (the folder's Korvid) and over its
// first two bytes (that Korvid, quitting), and the holder's line at the
// file's start, its pid right-aligned in 10 places, a space and its start
// time in 20, and a line feed. A Korvid of the older kind holds classic
// locks on the same bytes, which name its pid themselves.

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace InstanceLockFile {

// The line a holder with the pid `pid` and the start time `start` writes.
inline std::string line(pid_t pid, unsigned long long start) {
    char text[40];
    std::snprintf(text, sizeof text, "%10d %20llu\n", static_cast<int>(pid), start);
    return text;
}

// The lock found on byte `byte` of the lock file in `support`, its pid
// taken from the holder's line when the lock names none; none when nothing
// holds the byte.
struct Found {
    pid_t pid = 0;
    off_t start = 0;  // the first byte the lock covers
};

inline std::optional<Found> lockOn(const std::filesystem::path& support, off_t byte) {
    const int fd = ::open((support / "Korvid.lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    std::optional<Found> found;
    if (::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK) {
        found = Found{lock.l_pid, lock.l_start};
        char line[33] = {};
        if (lock.l_pid < 0) found->pid = ::pread(fd, line, 32, 0) == 32 ? std::atoi(line) : 0;
    }
    // This process holds no lock on the file: closing its descriptor releases nothing.
    ::close(fd);
    return found;
}

// The pid of the process holding `support`; none when nothing holds it.
inline std::optional<pid_t> holder(const std::filesystem::path& support) {
    const std::optional<Found> found = lockOn(support, 0);
    if (!found) return std::nullopt;
    return found->pid;
}

// The pid of the holder of `support` when it is marked quitting (its lock
// covers the second byte too); none when it is not.
inline std::optional<pid_t> quittingMark(const std::filesystem::path& support) {
    const std::optional<Found> found = lockOn(support, 1);
    if (!found || found->start != 0) return std::nullopt;
    return found->pid;
}

}  // namespace InstanceLockFile
