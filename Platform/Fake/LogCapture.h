#pragma once

#include "Platform/Fake/InMemoryLogSink.h"

#include <memory>

// Routes every logger into a fresh in-memory sink while it exists.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    InMemoryLogSink& sink() { return *sink_; }
    std::vector<LogRecord> records() const { return sink_->records(); }
    std::vector<std::string> messages(const std::string& category) const { return sink_->messages(category); }

private:
    std::shared_ptr<InMemoryLogSink> sink_;
    std::shared_ptr<LogSink> previous_;
};
