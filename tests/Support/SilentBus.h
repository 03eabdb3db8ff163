#pragma once

// A session bus that never answers: a unix socket that takes every connection
// and keeps it open, reading nothing back and writing nothing, as a bus daemon
// that hangs would. What a client sent is drained and dropped. Closing it
// (or destroying it) drops every connection, which ends any client still
// waiting for an answer. Used from one thread.

#include <filesystem>
#include <string>
#include <vector>

class SilentBus {
public:
    // Listens on `socket` (a path that does not exist yet).
    explicit SilentBus(std::filesystem::path socket);
    ~SilentBus();
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

    bool listening() const { return listener_ >= 0; }
    // "unix:path=<socket>", as DBUS_SESSION_BUS_ADDRESS takes it.
    std::string address() const;
    // Connections taken so far, and those of them whose client still holds
    // them open (the client's end not closed).
    int connections();
    int openConnections();
    // Drops every connection and stops listening.
    void close();

private:
    void takePending();

    std::filesystem::path socket_;
    int listener_ = -1;
    std::vector<int> connections_;
};
