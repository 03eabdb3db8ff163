#include "countwell/tallyloom-core/ingest/LogLines.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <zstd.h>

namespace tallyloom {

namespace {

constexpr size_t kReadBufferSize = 256 * 1024;
constexpr size_t kSkipChunk = 8192;
constexpr size_t kLineBufferSize = 4096;

std::mutex g_largeLines;

Error errnoError(int code) { return Error{std::strerror(code)}; }

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

}  // namespace

bool is_zst(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    return name.compare(dot + 1, std::string::npos, "zst") == 0;
}

LogLines::LogLines(int fd, bool compressed, uint64_t start)
    : m_fd(fd),
      m_compressed(compressed),
      m_position(start),
      m_buffer(new char[kReadBufferSize + simdjson::SIMDJSON_PADDING]),
      m_parser(kRetainedParserCapacity) {
    m_line.resize(kLineBufferSize + simdjson::SIMDJSON_PADDING);
    // Later growth of the parser keeps this depth bound.
    if (m_parser.allocate(64 * 1024, kMaxDepth) != simdjson::SUCCESS) m_parserBroken = true;
}

LogLines::~LogLines() {
    if (m_dctx) ZSTD_freeDCtx(m_dctx);
    if (m_fd >= 0) ::close(m_fd);
}

Result<std::unique_ptr<LogLines>> open_log_lines(const std::filesystem::path& path, uint64_t start) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errnoError(errno);
    const bool compressed = is_zst(path);
    std::unique_ptr<LogLines> lines(new LogLines(fd, compressed, start));
    if (!compressed) {
        if (start > uint64_t(INT64_MAX) || ::lseek(fd, off_t(start), SEEK_SET) < 0)
            return errnoError(start > uint64_t(INT64_MAX) ? EINVAL : errno);
        return lines;
    }
    lines->m_dctx = ZSTD_createDCtx();
    if (!lines->m_dctx) return Error{"zstd could not allocate a decompression context"};
    lines->m_input.reset(new char[ZSTD_DStreamInSize()]);
    if (Status skipped = lines->skipCompressed(start); !skipped) return skipped.error();
    return lines;
}

Status LogLines::skipCompressed(uint64_t count) {
    // Decoded bytes land in the read buffer; discard up to `count` of them
    // and keep the rest for the first line.
    while (count > 0) {
        if (m_bufferPos == m_bufferEnd && !refill()) {
            if (m_pendingError) return *m_pendingError;
            return {};  // the stream ended before the offset: no lines
        }
        const size_t available = m_bufferEnd - m_bufferPos;
        const size_t take = size_t(std::min<uint64_t>({count, available, kSkipChunk}));
        m_bufferPos += take;
        count -= take;
    }
    return {};
}

bool LogLines::refill() {
    m_bufferPos = 0;
    m_bufferEnd = 0;
    return m_compressed ? refillCompressed() : refillPlain();
}

bool LogLines::refillPlain() {
    while (true) {
        ssize_t got = ::read(m_fd, m_buffer.get(), kReadBufferSize);
        if (got > 0) {
            m_bufferEnd = size_t(got);
            return true;
        }
        if (got == 0) return false;
        if (errno == EINTR) continue;
        m_pendingError = errnoError(errno);
        return false;
    }
}

bool LogLines::refillCompressed() {
    const size_t inputCapacity = ZSTD_DStreamInSize();
    while (true) {
        if (m_inputPos == m_inputEnd && !m_inputEof) {
            ssize_t got;
            do {
                got = ::read(m_fd, m_input.get(), inputCapacity);
            } while (got < 0 && errno == EINTR);
            if (got < 0) {
                m_pendingError = errnoError(errno);
                return false;
            }
            m_inputPos = 0;
            m_inputEnd = size_t(got);
            if (got == 0) m_inputEof = true;
        }
        if (m_inputPos == m_inputEnd && m_inputEof) {
            // The decoder may still hold output of the last frame.
            if (!m_inFrame) return false;
        }
        ZSTD_inBuffer in{m_input.get(), m_inputEnd, m_inputPos};
        ZSTD_outBuffer out{m_buffer.get(), kReadBufferSize, 0};
        const size_t ret = ZSTD_decompressStream(m_dctx, &out, &in);
        if (ZSTD_isError(ret)) {
            m_pendingError = Error{ZSTD_getErrorName(ret)};
            return false;
        }
        if (in.pos > m_inputPos) m_inFrame = true;
        m_inputPos = in.pos;
        if (ret == 0) m_inFrame = false;
        if (out.pos > 0) {
            m_bufferEnd = out.pos;
            return true;
        }
        if (m_inputPos == m_inputEnd && m_inputEof && m_inFrame) {
            m_pendingError = Error{"incomplete frame"};
            return false;
        }
    }
}

void LogLines::appendToLine(const char* data, size_t size) {
    if (!m_largeLineTurn.owns_lock() && m_lineLength + size > kRetainedParserCapacity)
        m_largeLineTurn = std::unique_lock(g_largeLines);
    const size_t needed = m_lineLength + size + simdjson::SIMDJSON_PADDING;
    if (m_line.size() < needed) m_line.resize(std::max(needed, m_line.size() * 2));
    std::memcpy(m_line.data() + m_lineLength, data, size);
    m_lineLength += size;
}

bool LogLines::parse(const char* data, size_t size, LogItem& item) {
    // Both the read buffer and the line buffer keep at least SIMDJSON_PADDING
    // readable bytes after any line they hold.
    if (m_parserBroken) return false;
    simdjson::dom::parser* parser = &m_parser;
    if (size > kRetainedParserCapacity) {
        m_largeParser = std::make_unique<simdjson::dom::parser>(kMaxLineLength);
        if (m_largeParser->allocate(size, kMaxDepth) != simdjson::SUCCESS) return false;
        parser = m_largeParser.get();
    }
    simdjson::dom::element element;
    if (parser->parse(reinterpret_cast<const uint8_t*>(data), size, false).get(element) != simdjson::SUCCESS)
        return false;
    item.value = element;
    return true;
}

bool LogLines::next(LogItem& item) {
    m_largeParser.reset();
    if (m_largeLineTurn.owns_lock()) {
        std::vector<char>(kLineBufferSize + simdjson::SIMDJSON_PADDING).swap(m_line);
        m_largeLineTurn.unlock();
    }
    while (!m_finished) {
        const uint64_t lineStart = m_position;
        uint64_t consumed = 0;
        bool tooLong = false;
        bool terminated = false;
        const char* inPlace = nullptr;
        size_t inPlaceLength = 0;
        m_lineLength = 0;

        while (true) {
            if (m_bufferPos == m_bufferEnd && !refill()) {
                if (m_pendingError) {
                    m_finished = true;
                    return false;
                }
                break;  // end of stream
            }
            const char* data = m_buffer.get() + m_bufferPos;
            const size_t available = m_bufferEnd - m_bufferPos;
            const char* newline = static_cast<const char*>(std::memchr(data, '\n', available));
            const size_t take = newline ? size_t(newline - data) + 1 : available;
            const size_t lineSoFar = inPlace ? inPlaceLength : m_lineLength;
            if (tooLong || lineSoFar + take > kMaxLineLength) {
                tooLong = true;
                m_lineLength = 0;
                inPlace = nullptr;
            } else if (newline && m_lineLength == 0) {
                // The whole line lies in the buffer: parse it where it is.
                inPlace = data;
                inPlaceLength = take;
            } else {
                appendToLine(data, take);
            }
            consumed += take;
            m_bufferPos += take;
            if (newline) {
                terminated = true;
                break;
            }
        }
        if (consumed == 0) {
            m_finished = true;
            return false;
        }

        const char* content = inPlace ? inPlace : m_line.data();
        size_t length = inPlace ? inPlaceLength : m_lineLength;
        if (lineStart == 0 && length >= 3 && std::memcmp(content, "\xEF\xBB\xBF", 3) == 0) {
            content += 3;
            length -= 3;
        }
        while (length > 0 && isTrimmed(content[0])) {
            ++content;
            --length;
        }
        while (length > 0 && isTrimmed(content[length - 1])) --length;

        const bool empty = !tooLong && length == 0;
        bool valid = false;
        if (!empty && !tooLong) {
            // A byte order mark anywhere but at the start of the stream is not JSON.
            const bool strayBom = length >= 3 && std::memcmp(content, "\xEF\xBB\xBF", 3) == 0;
            valid = !strayBom && parse(content, length, item);
        }

        if (!terminated) {
            // A last line still being written: only a whole object counts as complete.
            if (empty || !valid || !item.value.is_object()) {
                m_finished = true;
                return false;
            }
        }
        m_position += consumed;
        if (empty) continue;
        item.valid = valid;
        item.start_offset = lineStart;
        return true;
    }
    return false;
}

Result<uint64_t> LogLines::finish() {
    m_largeParser.reset();
    if (m_dctx) {
        ZSTD_freeDCtx(m_dctx);
        m_dctx = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_pendingError) return *m_pendingError;
    return m_position;
}

}  // namespace tallyloom
