#pragma once

// Which program is at the other end of a loopback connection to us: its
// socket's owner (uid) and its executable. Looked up off the main thread,
// in at most a few seconds; the answer comes back on the main queue.
//
// Backends: ProcCallerLookup (Platform/Linux: /proc) in the application,
// FakeCallerLookup in tests.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct CallerInfo {
    // The uid that owns the caller's socket; none when it was not found.
    std::optional<uint32_t> uid;
    // The absolute path of the caller's executable; none when not found.
    std::optional<std::string> program;
};

class CallerLookup {
public:
    virtual ~CallerLookup() = default;

    // Looks up the connection 127.0.0.1:`callerPort` → 127.0.0.1:`serverPort`
    // and calls `completion` on the main queue.
    virtual void lookup(uint16_t callerPort, uint16_t serverPort, std::function<void(CallerInfo)> completion) = 0;
};
