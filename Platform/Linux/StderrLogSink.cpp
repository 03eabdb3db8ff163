#include "Platform/Linux/StderrLogSink.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <unistd.h>

std::string StderrLogSink::formatLine(const LogRecord& record) {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[96];  // room for any int the fields can hold
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    std::string line = stamp;
    line += ' ';
    line += program_invocation_short_name;
    line += '[' + std::to_string(getpid()) + "] ";
    line += toString(record.level);
    line += ' ';
    line += record.category;
    line += ": ";
    line += record.message;
    line += '\n';
    return line;
}

void StderrLogSink::write(const LogRecord& record) {
    if (record.level == LogLevel::debug) return;
    std::string line = formatLine(record);
    // One write per record keeps lines from different threads whole.
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}
