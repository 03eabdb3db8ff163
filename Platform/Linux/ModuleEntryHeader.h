#pragma once

// The start of every backend module's table (see BackendModule): the build's
// version of the table, its size, and the hook that sends the module's log
// records to the program. A module has its own copy of the log code, with no
// sink until the program connects it.

#include "Platform/Log.h"
#include "Platform/LogSink.h"

#include <cstddef>
#include <memory>

struct ModuleEntryHeader {
    int version = 0;
    std::size_t size = 0;
    // Sends the module's log records to `write` (the program's Log::write).
    void (*connectLog)(void (*write)(const LogRecord& record)) = nullptr;
};

namespace ModuleLog {

// The connectLog of a module: its log code's sink forwards to `program`.
inline void connect(void (*program)(const LogRecord& record)) {
    class Forward final : public LogSink {
    public:
        explicit Forward(void (*forward)(const LogRecord&)) : write_(forward) {}
        void write(const LogRecord& record) override { write_(record); }

    private:
        void (*write_)(const LogRecord&);
    };
    Log::setSink(std::make_shared<Forward>(program));
}

}  // namespace ModuleLog
