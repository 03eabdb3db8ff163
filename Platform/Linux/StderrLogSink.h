#pragma once

// Writes each record as one line on standard error:
//   2026-12-13T07:35:14.123Z Korvid[4242] error app: Write notes.json failed: Permission denied

#include "Platform/LogSink.h"

class StderrLogSink final : public LogSink {
public:
    void write(const LogRecord& record) override;
    static std::string formatLine(const LogRecord& record);
};
