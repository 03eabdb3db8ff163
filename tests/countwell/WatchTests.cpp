#include "countwell/tallyloom-core/cycle/RefreshChannel.h"
#include "countwell/tallyloom-core/cycle/WatchLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace tallyloom;
using namespace std::chrono_literals;

namespace {

struct Pipe {
    Pipe() {
        if (::pipe(fds) != 0) std::abort();
    }
    ~Pipe() {
        close_write();
        ::close(fds[0]);
    }
    void write(const std::string& text) const {
        ASSERT_EQ(::write(fds[1], text.data(), text.size()), ssize_t(text.size()));
    }
    void close_write() {
        if (fds[1] >= 0) ::close(fds[1]);
        fds[1] = -1;
    }
    int read_end() const { return fds[0]; }
    int fds[2];
};

// Everything the reader sends for `input`: 'r' per refresh, 'e' for the end.
std::string reader_messages(const std::string& input) {
    Pipe pipe;
    pipe.write(input);
    pipe.close_write();
    auto channel = std::make_shared<RefreshChannel>();
    RefreshChannelSupport::stdin_refresh_reader(channel, pipe.read_end());
    std::string seen;
    for (;;) {
        const auto got = channel->receive(std::chrono::steady_clock::now());
        if (got == RefreshChannel::Received::timed_out) return seen + "?";
        seen += got == RefreshChannel::Received::refresh ? 'r' : 'e';
        if (got == RefreshChannel::Received::ended) {
            // The sender is gone too: every further receive reports the end.
            if (channel->receive(std::nullopt) != RefreshChannel::Received::ended) seen += "!";
            return seen;
        }
    }
}

// Counts cycles and lets the test wait for a count.
struct CycleCounter {
    void operator()() {
        std::lock_guard guard(lock);
        ++count;
        changed.notify_all();
    }
    bool wait_for(int n, std::chrono::milliseconds limit) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, limit, [&] { return count >= n; });
    }
    std::mutex lock;
    std::condition_variable changed;
    int count = 0;
};

}  // namespace

TEST(WatchRefreshReader, WhichLinesAskForACycle) {
    struct Case {
        const char* input;
        const char* messages;
    };
    const Case cases[] = {
        {"refresh\n", "re"},
        {"  refresh \t\n", "re"},
        {"refresh\r\n", "re"},
        {"refresh", "re"},  // last line without a line feed
        {"Refresh\nrefresh now\n\nrefreshrefresh\n", "e"},
        {"refresh\nrefresh\nrefresh\n", "rrre"},
        {"refresh\n\xff\xfe\nrefresh\n", "re"},  // not UTF-8: reading stops there
        {"\xe2\x80\x83refresh\xe2\x80\x83\n", "re"},  // Unicode white space is trimmed
        {"", "e"},
    };
    for (const auto& c : cases) EXPECT_EQ(reader_messages(c.input), c.messages) << c.input;
}

TEST(WatchRefreshReader, AClosedDescriptorReadsAsEndOfInput) {
    auto channel = std::make_shared<RefreshChannel>();
    RefreshChannelSupport::stdin_refresh_reader(channel, -1);
    EXPECT_EQ(channel->receive(std::nullopt), RefreshChannel::Received::ended);
}

TEST(WatchLoop, WaitIsAtLeastTenSeconds) {
    const std::pair<uint64_t, uint64_t> cases[] = {
        {0, 10},  {3, 10},  {10, 10},
        {11, 11}, {60, 60}, {std::numeric_limits<uint64_t>::max(), std::numeric_limits<uint64_t>::max()}};
    for (const auto& [interval, wait] : cases) EXPECT_EQ(WatchLoop::wait_seconds(interval), wait) << interval;
}

TEST(WatchLoop, RunsOneCycleAtStartAndOnePerRefreshThenEndsWithTheInput) {
    Pipe pipe;
    pipe.write("refresh\nrefresh\nrefresh\n");
    pipe.close_write();
    CycleCounter cycles;
    EXPECT_TRUE(WatchLoop::run_watch_loop(std::ref(cycles), 60, pipe.read_end()));
    EXPECT_EQ(cycles.count, 4);
}

TEST(WatchLoop, ARefreshDuringTheWaitStartsACycleAtOnce) {
    for (const uint64_t interval : {uint64_t{60}, std::numeric_limits<uint64_t>::max()}) {
        Pipe pipe;
        CycleCounter cycles;
        std::atomic<bool> returned{false};
        std::thread loop([&] {
            WatchLoop::run_watch_loop(std::ref(cycles), interval, pipe.read_end());
            returned = true;
        });
        ASSERT_TRUE(cycles.wait_for(1, 30s));
        pipe.write("refresh\n");
        // Far less than the shortest wait (10 s): only the refresh can explain a second cycle.
        EXPECT_TRUE(cycles.wait_for(2, 5s)) << interval;
        pipe.close_write();
        loop.join();
        EXPECT_TRUE(returned);
        EXPECT_EQ(cycles.count, 2);
    }
}
