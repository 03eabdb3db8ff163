#pragma once

// The channel between watch's standard-input reader and its loop: an
// unbounded FIFO of booleans (true: run a cycle now; false: input ended).
// Sending never blocks and nothing is dropped or merged.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace tallyloom {

class RefreshChannel {
public:
    using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC: stands still while the machine sleeps

    enum class Received { refresh, ended, timed_out };

    void send(bool refresh);
    // Marks the sending side gone; a receiver that finds the queue empty then sees `ended`.
    void close_sender();

    // The next message, waiting until `deadline` (forever when none).
    Received receive(std::optional<Clock::time_point> deadline);

private:
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<bool> m_queue;
    bool m_senderGone = false;
};

namespace RefreshChannelSupport {

// The reader thread's body: reads `fd` line by line; a line whose trimmed
// text is exactly "refresh" sends true. Stops at end of input, a read error
// or a line that is not valid UTF-8, then sends false and closes the sender.
void stdin_refresh_reader(const std::shared_ptr<RefreshChannel>& channel, int fd);

// True when one input line (without its line feed) asks for a refresh.
bool is_refresh_line(std::string_view line);

}  // namespace RefreshChannelSupport

}  // namespace tallyloom
