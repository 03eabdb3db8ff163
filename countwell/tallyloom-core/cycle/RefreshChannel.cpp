#include "countwell/tallyloom-core/cycle/RefreshChannel.h"

#include "countwell/tallyloom-core/core/Utf8.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <unistd.h>

namespace tallyloom {

void RefreshChannel::send(bool refresh) {
    {
        std::lock_guard guard(m_lock);
        m_queue.push_back(refresh);
    }
    m_ready.notify_one();
}

void RefreshChannel::close_sender() {
    {
        std::lock_guard guard(m_lock);
        m_senderGone = true;
    }
    m_ready.notify_one();
}

RefreshChannel::Received RefreshChannel::receive(std::optional<Clock::time_point> deadline) {
    std::unique_lock guard(m_lock);
    const auto ready = [&] { return !m_queue.empty() || m_senderGone; };
    if (deadline) {
        if (!m_ready.wait_until(guard, *deadline, ready)) return Received::timed_out;
    } else {
        m_ready.wait(guard, ready);
    }
    if (m_queue.empty()) return Received::ended;
    const bool refresh = m_queue.front();
    m_queue.pop_front();
    return refresh ? Received::refresh : Received::ended;
}

namespace RefreshChannelSupport {

bool is_refresh_line(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return Utf8::trim(line) == "refresh";
}

void stdin_refresh_reader(const std::shared_ptr<RefreshChannel>& channel, int fd) {
    std::string pending;
    char buffer[4096];
    // Returns false when reading must stop (a line that is not UTF-8).
    const auto take_line = [&](std::string_view line) {
        if (Utf8::lossy(line) != line) return false;  // not UTF-8: stop reading
        if (is_refresh_line(line)) channel->send(true);
        return true;
    };
    bool reading = true;
    while (reading) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // End of input or a read error (a closed descriptor included):
            // bytes after the last line feed form a last line.
            if (!pending.empty()) take_line(pending);
            break;
        }
        pending.append(buffer, static_cast<size_t>(n));
        size_t start = 0;
        for (size_t feed; (feed = pending.find('\n', start)) != std::string::npos; start = feed + 1) {
            if (!take_line(std::string_view(pending).substr(start, feed - start))) {
                reading = false;
                break;
            }
        }
        pending.erase(0, start);
    }
    channel->send(false);
    channel->close_sender();
}

}  // namespace RefreshChannelSupport

}  // namespace tallyloom
