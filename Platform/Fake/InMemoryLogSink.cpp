#include "Platform/Fake/InMemoryLogSink.h"

void InMemoryLogSink::write(const LogRecord& record) {
    std::lock_guard lock(mutex_);
    records_.push_back(record);
}

std::vector<LogRecord> InMemoryLogSink::records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

std::vector<std::string> InMemoryLogSink::messages(const std::string& category) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& r : records_)
        if (r.category == category) out.push_back(r.message);
    return out;
}

void InMemoryLogSink::clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
}
