#pragma once

// Keeps every record in memory, for tests (see LogCapture).

#include "Platform/LogSink.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class InMemoryLogSink final : public LogSink {
public:
    void write(const LogRecord& record) override;

    std::vector<LogRecord> records() const;
    // The written messages (private values redacted) of one category.
    std::vector<std::string> messages(const std::string& category) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogRecord> records_;
};
