#pragma once

// Where log records go. App/ chooses the systemd journal when one is
// reachable and standard error otherwise; tests install an in-memory sink.

#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { debug, info, notice, error, fault };

std::string_view toString(LogLevel level);

struct LogRecord {
    std::string subsystem;
    std::string category;
    LogLevel level = LogLevel::notice;
    std::string format;  // as the code wrote it, e.g. "Write %{public}s failed: %{public}s"
    std::string message;  // as written out: private values replaced by "<private>"
    // Every argument rendered in full, private ones included. Only in-memory
    // sinks keep these; sinks that write anywhere use `message`.
    std::vector<std::string> arguments;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    // Called from any thread; implementations are thread-safe.
    virtual void write(const LogRecord& record) = 0;
};
