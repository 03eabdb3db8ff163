#include "countwell/tallyloom-core/capture/ReplyReader.h"

#include <cerrno>
#include <unistd.h>

#include "countwell/tallyloom-core/capture/LiveChild.h"

namespace tallyloom {

std::optional<nlohmann::ordered_json> ReplyReader::next(Clock::time_point deadline) {
    char buffer[8192];
    while (m_ready.empty() && !m_ended) {
        if (!LiveChildSupport::wait_readable(m_fd, deadline)) return std::nullopt;
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            m_ended = true;
            if (!m_skipping && !m_pending.empty()) finishLine(m_pending);
            m_pending.clear();
            break;
        }
        take(std::string_view(buffer, size_t(got)));
    }
    if (m_ready.empty()) return std::nullopt;
    nlohmann::ordered_json value = std::move(m_ready.front());
    m_ready.pop_front();
    return value;
}

void ReplyReader::take(std::string_view chunk) {
    while (!chunk.empty()) {
        const size_t newline = chunk.find('\n');
        const std::string_view piece = chunk.substr(0, newline);
        if (!m_skipping) {
            if (m_pending.size() + piece.size() > kMaxLineBytes) {
                m_skipping = true;
                m_pending.clear();
            } else {
                m_pending.append(piece);
            }
        }
        if (newline == std::string_view::npos) return;
        if (!m_skipping) finishLine(m_pending);
        m_pending.clear();
        m_skipping = false;
        chunk.remove_prefix(newline + 1);
    }
}

void ReplyReader::finishLine(std::string_view line) {
    auto value = nlohmann::ordered_json::parse(line, nullptr, false);
    if (!value.is_discarded()) m_ready.push_back(std::move(value));
}

}  // namespace tallyloom
