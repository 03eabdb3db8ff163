#pragma once

// Listens for signals on the system bus (or, when asked, the user's session
// bus) from a thread of its own: opens the bus, adds one match per signal asked for, and hands each matching message
// to `onMessage` on that thread (which reads what it needs and posts the rest
// to the main queue). Without a bus, or when a match cannot be added, it logs
// the line given for that case and listens to nothing. Destruction stops the
// thread.
//
//   SystemBusSignals signals({{"org.freedesktop.login1", "/org/freedesktop/login1",
//                              "org.freedesktop.login1.Manager", "PrepareForSleep"}},
//                            [](sd_bus_message* m) { … }, {"no bus …", "cannot listen …"});

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

struct sd_bus_message;

class SystemBusSignals {
public:
    struct Match {
        const char* sender = nullptr;  // nullptr: any
        const char* path = nullptr;
        const char* interface = nullptr;
        const char* member = nullptr;
    };
    struct LogLines {
        const char* noBus;  // the bus could not be opened
        const char* noMatch;  // a match could not be added
    };

    enum class Bus { system, session };

    SystemBusSignals(std::vector<Match> matches, std::function<void(sd_bus_message*)> onMessage, LogLines lines,
                     Bus bus = Bus::system);
    ~SystemBusSignals();
    SystemBusSignals(const SystemBusSignals&) = delete;
    SystemBusSignals& operator=(const SystemBusSignals&) = delete;

    // Whether the bus connection and every match were set up. Waits for the
    // thread to get that far.
    bool isListening() const;

private:
    void run();

    std::vector<Match> matches_;
    std::function<void(sd_bus_message*)> onMessage_;
    LogLines lines_;
    Bus bus_;
    std::atomic<bool> running_{true};
    mutable std::atomic<int> state_{0};  // 0 starting, 1 listening, -1 failed or ended
    int wakeFd_ = -1;
    std::thread thread_;
};
