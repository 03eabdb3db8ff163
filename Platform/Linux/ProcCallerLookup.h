#pragma once

// Finds the program behind a loopback connection through /proc, on a worker
// thread: the line of /proc/net/tcp for exactly 127.0.0.1:<caller> →
// 127.0.0.1:<server> gives the socket's uid and inode; the process holding a
// descriptor linked to socket:[inode] is the caller; its "exe" link is the
// program. Gives up after kDeadlineSeconds (nothing found then).

#include "Platform/AliveToken.h"
#include "Platform/CallerLookup.h"
#include "Platform/MainQueue.h"
#include "Platform/SerialWorker.h"

#include <filesystem>

class ProcCallerLookup final : public CallerLookup {
public:
    static constexpr double kDeadlineSeconds = 4.0;

    // `procRoot` is "/proc" except in tests.
    explicit ProcCallerLookup(MainQueue& queue, std::filesystem::path procRoot = "/proc");

    void lookup(uint16_t callerPort, uint16_t serverPort, std::function<void(CallerInfo)> completion) override;

    // The lookup itself, on the calling thread.
    static CallerInfo find(const std::filesystem::path& procRoot, uint16_t callerPort, uint16_t serverPort,
                           double deadlineSeconds = kDeadlineSeconds);

private:
    MainQueue& queue_;
    std::filesystem::path procRoot_;
    AliveToken alive_;
    SerialWorker worker_;
};
