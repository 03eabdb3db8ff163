#include "countwell/tallyloom-core/cycle/WatchLoop.h"

#include "countwell/tallyloom-core/cycle/RefreshChannel.h"

#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

namespace tallyloom::WatchLoop {

uint64_t wait_seconds(uint64_t interval_s) { return interval_s > 10 ? interval_s : 10; }

namespace {

// now + seconds, or none when that instant is beyond the clock's range.
std::optional<RefreshChannel::Clock::time_point> deadline_after(uint64_t seconds) {
    using Clock = RefreshChannel::Clock;
    const Clock::time_point now = Clock::now();
    const auto room = std::chrono::duration_cast<std::chrono::seconds>(Clock::time_point::max() - now).count();
    if (room <= 0 || seconds >= static_cast<uint64_t>(room)) return std::nullopt;
    return now + std::chrono::seconds(static_cast<int64_t>(seconds));
}

}  // namespace

bool run_watch_loop(const std::function<void()>& run_cycle, uint64_t interval_s, int input_fd) {
    auto channel = std::make_shared<RefreshChannel>();
    try {
        std::thread reader([channel, input_fd] { RefreshChannelSupport::stdin_refresh_reader(channel, input_fd); });
        reader.detach();
    } catch (const std::system_error&) {
        return false;
    }
    const uint64_t wait_s = wait_seconds(interval_s);
    for (;;) {
        run_cycle();
        const auto deadline = deadline_after(wait_s);
        if (channel->receive(deadline) == RefreshChannel::Received::ended) return true;
    }
}

}  // namespace tallyloom::WatchLoop
