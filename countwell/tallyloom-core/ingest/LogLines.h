#pragma once

// Reads a JSON Lines log (plain, or zstd-compressed when the name ends in
// .zst) from a byte offset: splits it into lines, parses each line, and
// reports where each line began and how far the stream was consumed. Offsets
// count bytes of the decompressed stream. A line is consumed only when it is
// complete, so the end offset always lies on a line boundary.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <simdjson.h>

#include "countwell/tallyloom-core/core/Result.h"

typedef struct ZSTD_DCtx_s ZSTD_DCtx;

namespace tallyloom {

// One line handed out by LogLines::next.
struct LogItem {
    // False for a line that is not JSON, is nested too deeply, or is too long.
    bool valid = false;
    // The parsed value; valid until the next call of next() or finish().
    simdjson::dom::element value;
    // Offset of the line's first byte.
    uint64_t start_offset = 0;
};

class LogLines {
public:
    static constexpr size_t kMaxLineLength = 64 * 1024 * 1024;  // newline included
    static constexpr size_t kMaxDepth = 128;
    // Lines above this are parsed by a parser that is released afterwards, so
    // one huge line does not keep its parse buffers for the rest of the file.
    static constexpr size_t kRetainedParserCapacity = 4 * 1024 * 1024;

    ~LogLines();
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // The next line that holds something (blank lines are skipped), or false
    // at the end of the stream, on a read error, or at an incomplete last line.
    bool next(LogItem& item);

    // The end offset, or the read error that ended the iteration.
    Result<uint64_t> finish();

    uint64_t position() const { return m_position; }

private:
    friend Result<std::unique_ptr<LogLines>> open_log_lines(const std::filesystem::path& path, uint64_t start);
    LogLines(int fd, bool compressed, uint64_t start);

    // Makes bytes available in the read buffer: false at the end of the
    // stream or on error (then m_pendingError is set).
    bool refill();
    bool refillPlain();
    bool refillCompressed();
    Status skipCompressed(uint64_t count);
    void appendToLine(const char* data, size_t size);
    bool parse(const char* data, size_t size, LogItem& item);

    int m_fd = -1;
    bool m_compressed = false;
    uint64_t m_position = 0;
    bool m_finished = false;
    std::optional<Error> m_pendingError;

    // Read buffer (plain bytes or decoded bytes), padded for the parser.
    std::unique_ptr<char[]> m_buffer;
    size_t m_bufferPos = 0;
    size_t m_bufferEnd = 0;

    // Line assembled across buffer refills, padded for the parser.
    std::vector<char> m_line;
    size_t m_lineLength = 0;

    // zstd decoder input.
    ZSTD_DCtx* m_dctx = nullptr;
    std::unique_ptr<char[]> m_input;
    size_t m_inputPos = 0;
    size_t m_inputEnd = 0;
    bool m_inputEof = false;
    bool m_inFrame = false;

    simdjson::dom::parser m_parser;
    bool m_parserBroken = false;  // its buffers could not be allocated
    // Held from the moment a line outgrows kRetainedParserCapacity until the
    // next line: readers on other threads take turns with lines that large,
    // so only one at a time holds the many times its size that parsing one
    // costs. Declared before the parser it covers, so it is released last.
    std::unique_lock<std::mutex> m_largeLineTurn;
    std::unique_ptr<simdjson::dom::parser> m_largeParser;
};

// True when the file name's extension is exactly "zst".
bool is_zst(const std::filesystem::path& path);

Result<std::unique_ptr<LogLines>> open_log_lines(const std::filesystem::path& path, uint64_t start);

}  // namespace tallyloom
