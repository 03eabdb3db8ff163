#pragma once

// A private sound server for one test: pulseaudio without its configuration
// files, with two null sinks ("alpha", "beta"), stream-restore, and the
// native protocol on a socket in a temporary folder (anonymous access), run
// with a private XDG_RUNTIME_DIR and HOME. Works as root. Stopped and its
// folder removed when the object goes.
//
// Where pulseaudio is missing, tests skip outside CI and fail in CI
// (CI=true) with the reason: requireOrSkip().

#include "Platform/Linux/ChildProcess.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class PulseAudioServer {
public:
    PulseAudioServer();
    ~PulseAudioServer();
    PulseAudioServer(const PulseAudioServer&) = delete;
    PulseAudioServer& operator=(const PulseAudioServer&) = delete;

    // Starts the server and waits until it answers; false (see failure()) when it does not.
    bool start();
    // Stops it (SIGTERM, then reaps).
    void stop();

    // "unix:<socket>", the address clients are given.
    std::string address() const { return "unix:" + socket_.string(); }
    const std::filesystem::path& folder() const { return folder_; }
    const std::string& failure() const { return failure_; }
    // The environment a client program needs to reach this server.
    std::map<std::string, std::string> clientEnvironment() const;

    // Runs a program of pulseaudio-utils (or any) against this server; its standard output.
    std::string run(const std::string& program, const std::vector<std::string>& arguments) const;
    std::string pactl(const std::vector<std::string>& arguments) const { return run("/usr/bin/pactl", arguments); }
    // Starts a client program against this server (standard streams to /dev/null).
    std::unique_ptr<ChildProcess> spawn(const std::string& program, const std::vector<std::string>& arguments,
                                        bool pipes = false) const;

    // Whether pulseaudio is installed; when not: GTEST_SKIP outside CI, a failure in CI.
    static bool installed();

private:
    std::filesystem::path folder_;
    std::filesystem::path socket_;
    std::unique_ptr<ChildProcess> process_;
    std::string failure_;
};

// In a test body: skips (or fails in CI) when no private server can be run.
#define REQUIRE_PULSEAUDIO(server)                                                                                 \
    do {                                                                                                           \
        const bool inCI = std::getenv("CI") && std::string(std::getenv("CI")) == "true";                           \
        if (!PulseAudioServer::installed()) {                                                                      \
            if (inCI) FAIL() << "pulseaudio and pulseaudio-utils are not installed (scripts/setup installs them)"; \
            GTEST_SKIP() << "pulseaudio is not installed";                                                         \
        }                                                                                                          \
        if (!(server).start()) FAIL() << "private pulseaudio did not start: " << (server).failure();               \
    } while (false)
