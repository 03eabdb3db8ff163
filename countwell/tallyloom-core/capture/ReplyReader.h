#pragma once

// Reads a child's standard output as JSON lines on the calling thread, with
// a deadline per message. A line longer than 1 MiB before its line feed is
// dropped whole; a line that is not one JSON document (an empty line
// included) is skipped. Values keep their members in document order.

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tallyloom {

class ReplyReader {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t kMaxLineBytes = 1048576;

    // Reads from `fd`, which stays owned by the caller.
    explicit ReplyReader(int fd) : m_fd(fd) {}

    // The next JSON value, or none when `deadline` passes first or the output
    // has ended (the child closed it or exited).
    std::optional<nlohmann::ordered_json> next(Clock::time_point deadline);

    bool ended() const { return m_ended && m_ready.empty(); }

private:
    void take(std::string_view chunk);
    void finishLine(std::string_view line);

    int m_fd;
    std::string m_pending;
    bool m_skipping = false;
    bool m_ended = false;
    std::deque<nlohmann::ordered_json> m_ready;
};

}  // namespace tallyloom
