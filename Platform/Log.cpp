#include "Platform/Log.h"

#include <mutex>

namespace {

std::mutex sinkMutex;
std::shared_ptr<LogSink> currentSink;  // guarded by sinkMutex; null until App/ or a test sets one

}  // namespace

namespace Log {

const Logger& app() {
    static const Logger l(std::string(kSubsystem), "app");
    return l;
}
const Logger& island() {
    static const Logger l(std::string(kSubsystem), "island");
    return l;
}
const Logger& probe() {
    static const Logger l(std::string(kSubsystem), "probe");
    return l;
}
const Logger& display() {
    static const Logger l(std::string(kSubsystem), "display");
    return l;
}
const Logger& music() {
    static const Logger l(std::string(kSubsystem), "music");
    return l;
}
const Logger& lyrics() {
    static const Logger l(std::string(kSubsystem), "lyrics");
    return l;
}

void write(const LogRecord& record) {
    std::shared_ptr<LogSink> sink;
    {
        std::lock_guard lock(sinkMutex);
        sink = currentSink;
    }
    if (sink) sink->write(record);
}

std::shared_ptr<LogSink> setSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(sinkMutex);
    auto previous = std::move(currentSink);
    currentSink = std::move(sink);
    return previous;
}

}  // namespace Log
