#pragma once

// Helpers of the live-capture tests: fake tool programs (small shell
// scripts), a process environment variable set for one test, and the check
// that a child's process group has really ended.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "tests/countwell/CoreTestSupport.h"

namespace tallyloom::testing {

// Writes an executable /bin/sh script.
inline std::filesystem::path writeScript(const std::filesystem::path& path, std::string_view body, mode_t mode = 0755) {
    writeFile(path, "#!/bin/sh\n" + std::string(body));
    ::chmod(path.c_str(), mode);
    return path;
}

// Sets (or, with none, removes) an environment variable until destroyed.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Makes this process the reaper of orphaned descendants, so that processes
// a killed child left behind are reaped here rather than by an init that may
// never reap them.
inline void becomeSubreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

// True once no process of group `group` remains (reaping the group's
// zombies that were handed to us), waiting at most `limit`.
inline bool groupIsEmpty(pid_t group, std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        int status = 0;
        while (::waitpid(-group, &status, WNOHANG) > 0) {
        }
        if (::kill(-group, 0) != 0 && errno == ESRCH) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// True once every child of this process has ended and been reaped, waiting
// at most `limit`. With becomeSubreaper(), what a killed child left behind
// becomes our child too, so this also sees helpers the child started,
// without needing to know their ids (a child killed early writes none).
inline bool noChildLeft(std::chrono::milliseconds limit = std::chrono::milliseconds(30000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        int status = 0;
        const pid_t reaped = ::waitpid(-1, &status, WNOHANG);
        if (reaped > 0) continue;
        if (reaped < 0 && errno == ECHILD) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The process id a fake program wrote into `path` (waits for the file).
inline pid_t readPid(const std::filesystem::path& path) {
    for (int i = 0; i < 1000; ++i) {
        const std::string text = readFile(path);
        if (!text.empty() && text.back() == '\n') return pid_t(std::stol(text));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

}  // namespace tallyloom::testing
