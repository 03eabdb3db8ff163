#pragma once

// Sends records to the systemd journal (`journalctl --user` shows them, with
// the fields KORVID_SUBSYSTEM and KORVID_CATEGORY). A record the journal
// refuses goes to standard error instead.

#include "Platform/LogSink.h"
#include "Platform/Linux/StderrLogSink.h"

class JournalLogSink final : public LogSink {
public:
    void write(const LogRecord& record) override;
    // Whether the journal's socket exists on this machine.
    static bool isReachable();

private:
    StderrLogSink fallback_;
};
