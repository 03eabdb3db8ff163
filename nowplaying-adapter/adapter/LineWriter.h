#pragma once

// Writes output lines whole: the bytes, one line feed and the flush happen
// under one lock, so lines from different threads never interleave.
//
// The same lock guards the identity of the artwork last sent: a "state" line
// decides whether it carries the artwork bytes while holding it, and the
// identity is recorded only once that line has been written, so the record
// always matches what the reader last received.

#include "nowplaying-adapter/adapter/JsonLine.h"
#include "nowplaying-adapter/adapter/StateLine.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class LineWriter {
public:
    // Receives one line with its line feed; returns whether all of it was written.
    using Sink = std::function<bool(std::string_view)>;

    // The reader in the application drops longer lines.
    static constexpr std::size_t kMaxLineBytes = 12 * 1024 * 1024;

    explicit LineWriter(Sink sink, std::size_t maxLineBytes = kMaxLineBytes);

    // A sink writing to a file descriptor (standard output in the adapter).
    static Sink descriptorSink(int fd);

    void writeLine(const JsonLine& line);
    // Carries the artwork bytes only when their identity differs from the one
    // last written, and no artwork keys at all when the line would be longer
    // than the limit.
    void writeState(const StateLine& state);

    // Takes the output lock, so that no line is cut off, then ends the process.
    [[noreturn]] void exitProcess(int status);

    std::optional<std::string> lastArtworkHash();

private:
    bool emit(std::string_view body);

    Sink sink_;
    std::size_t maxLineBytes_;
    std::mutex outputLock_;
    std::optional<std::string> lastArtworkHash_;
};
