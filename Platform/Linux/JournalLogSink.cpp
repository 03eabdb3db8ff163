#include "Platform/Linux/JournalLogSink.h"

#include <string>
#include <sys/stat.h>
#include <sys/uio.h>
#include <syslog.h>
#include <systemd/sd-journal.h>

namespace {

int priorityOf(LogLevel level) {
    switch (level) {
    case LogLevel::debug: return LOG_DEBUG;
    case LogLevel::info: return LOG_INFO;
    case LogLevel::notice: return LOG_NOTICE;
    case LogLevel::error: return LOG_ERR;
    case LogLevel::fault: return LOG_CRIT;
    }
    return LOG_NOTICE;
}

}  // namespace

bool JournalLogSink::isReachable() {
    struct stat st {};
    return ::stat("/run/systemd/journal/socket", &st) == 0 && S_ISSOCK(st.st_mode);
}

void JournalLogSink::write(const LogRecord& record) {
    // Fields go as an iovec list, never through a printf format.
    std::string fields[] = {
        "MESSAGE=" + record.message,
        "PRIORITY=" + std::to_string(priorityOf(record.level)),
        std::string("SYSLOG_IDENTIFIER=") + program_invocation_short_name,
        "KORVID_SUBSYSTEM=" + record.subsystem,
        "KORVID_CATEGORY=" + record.category,
    };
    struct iovec iov[std::size(fields)];
    for (size_t i = 0; i < std::size(fields); ++i) {
        iov[i].iov_base = fields[i].data();
        iov[i].iov_len = fields[i].size();
    }
    if (sd_journal_sendv(iov, static_cast<int>(std::size(fields))) < 0) fallback_.write(record);
}
