#pragma once

// What the session bus tests share: a private bus daemon, and environment
// variables set for one test and put back after it.

#include "tests/nowplaying/TestProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A session bus daemon listening on `socket`; killed with the object.
class PrivateBus {
public:
    explicit PrivateBus(const std::filesystem::path& socket)
        : daemon_({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
                   "--address=unix:path=" + socket.string()},
                  {}) {
        using namespace std::chrono_literals;
        if (daemon_.started()) address_ = daemon_.readLine(60s).value_or("");
    }
    bool running() const { return !address_.empty(); }
    const std::string& address() const { return address_; }
    void kill() { ::kill(daemon_.pid(), SIGKILL); }
    // Holds the daemon as a hung one is held (SIGSTOP), and lets it go on.
    void stop() { ::kill(daemon_.pid(), SIGSTOP); }
    void resume() { ::kill(daemon_.pid(), SIGCONT); }

private:
    TestProcess daemon_;
    std::string address_;
};

// Sets (or, with none, removes) environment variables, and puts them back.
class EnvironmentChange {
public:
    EnvironmentChange() = default;
    EnvironmentChange(const EnvironmentChange&) = delete;
    EnvironmentChange& operator=(const EnvironmentChange&) = delete;

    void set(const std::string& name, const std::optional<std::string>& value) {
        if (const char* old = std::getenv(name.c_str()))
            kept_.emplace_back(name, std::string(old));
        else
            kept_.emplace_back(name, std::nullopt);
        value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
    ~EnvironmentChange() {
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it)
            it->second ? ::setenv(it->first.c_str(), it->second->c_str(), 1) : ::unsetenv(it->first.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};
