#pragma once

// A session bus that answers each connection only as far as the test says,
// by the order the connections come in:
//   nothing  takes the connection and keeps it open without a word, as a hung
//            bus daemon (or SilentBus) does
//   login    answers the authentication, then nothing: the Hello is never answered
//   hello    answers the authentication and the Hello (the client gets a
//            unique name and counts as connected); every later message is
//            read and dropped
// The connections are served by sd-bus in server mode on a thread of the
// bus's own. Destroying the bus (or close()) drops every connection and stops
// listening.
//
//   ScriptedBus bus(folder / "bus", {ScriptedBus::Answer::hello}, ScriptedBus::Answer::nothing);
//   ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);

#include "Platform/Linux/UniqueFd.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

class ScriptedBus {
public:
    enum class Answer { nothing, login, hello };

    // Listens on `socket` (a path that does not exist yet); the first
    // connections get the answers of `first`, in order, every later one `rest`.
    ScriptedBus(std::filesystem::path socket, std::vector<Answer> first, Answer rest);
    ~ScriptedBus();
    ScriptedBus(const ScriptedBus&) = delete;
    ScriptedBus& operator=(const ScriptedBus&) = delete;

    bool listening() const { return thread_.joinable(); }
    // "unix:path=<socket>", as DBUS_SESSION_BUS_ADDRESS takes it.
    std::string address() const;
    // Connections taken so far.
    int connections() const { return connections_.load(); }
    // While held, connections are taken but nothing is answered, as by a
    // daemon slow to answer; let go, they are answered as scripted.
    void hold(bool held);
    // Drops every connection and stops listening.
    void close();

private:
    void serve();

    std::filesystem::path socket_;
    std::vector<Answer> first_;
    Answer rest_;
    UniqueFd listener_;
    UniqueFd wake_;
    std::atomic<int> connections_{0};
    std::atomic<bool> held_{false};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
