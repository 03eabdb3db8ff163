#pragma once

// How promptly the main thread, which also draws the island, gets to work
// that is due, for benchmarks: when the environment variable
// KORVID_MAIN_THREAD_TRACE names a file, a precise timer is asked to fire
// every 10 ms and each firing appends one line with the monotonic time in
// seconds and how many milliseconds it came after it was due. The file is
// flushed once a second. Without the variable nothing runs.

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <string>

class MainThreadProbe {
public:
    static constexpr const char* kFileVariable = "KORVID_MAIN_THREAD_TRACE";
    static constexpr std::chrono::milliseconds kInterval{10};

    // Starts when the variable is set; main thread, after the application object exists.
    MainThreadProbe();
    ~MainThreadProbe();
    MainThreadProbe(const MainThreadProbe&) = delete;
    MainThreadProbe& operator=(const MainThreadProbe&) = delete;

private:
    using Clock = std::chrono::steady_clock;

    void tick();

    FILE* file_ = nullptr;
    QTimer timer_;
    Clock::time_point due_;
    Clock::time_point flushed_;
    std::string pending_;
};
