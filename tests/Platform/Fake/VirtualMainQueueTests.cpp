#include "Platform/Fake/VirtualMainQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(VirtualMainQueueTests, RunsDueWorkInDeadlineOrderAtItsDeadline) {
    VirtualMainQueue queue;
    const Date start = queue.now();
    std::vector<std::pair<std::string, double>> ran;
    auto record = [&](std::string name) {
        return [&, name] { ran.emplace_back(name, queue.now().secondsSince(start)); };
    };
    queue.postAfter(0.1, record("slow"));
    queue.postAfter(0.05, record("fast"));
    queue.post(record("now"));
    queue.postAfter(0.05, record("fast-second"));  // same deadline: order of posting
    queue.postAfter(-3, record("negative"));

    queue.advance(0.07);
    ASSERT_EQ(ran.size(), 4u);
    EXPECT_EQ(ran[0].first, "now");
    EXPECT_EQ(ran[1].first, "negative");
    EXPECT_EQ(ran[2].first, "fast");
    EXPECT_NEAR(ran[2].second, 0.05, 1e-6);  // a Date near 2026 resolves to about 0.2 µs
    EXPECT_EQ(ran[3].first, "fast-second");
    EXPECT_NEAR(queue.now().secondsSince(start), 0.07, 1e-6);

    queue.advance(0.03);
    ASSERT_EQ(ran.size(), 5u);
    EXPECT_EQ(ran[4].first, "slow");
    EXPECT_NEAR(ran[4].second, 0.1, 1e-6);
}

TEST(VirtualMainQueueTests, CancelledWorkNeverRuns) {
    VirtualMainQueue queue;
    int ran = 0;
    WorkItem item = queue.postAfter(0.1, [&] { ++ran; });
    WorkItem later = queue.postAfter(0.2, [&] { ++ran; });
    queue.postAfter(0.05, [&] { later.cancel(); });
    item.cancel();
    EXPECT_TRUE(item.isCancelled());
    EXPECT_EQ(queue.pendingCount(), 2);
    queue.advance(1);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(queue.pendingCount(), 0);
}

TEST(VirtualMainQueueTests, WorkPostedWhileAdvancingRunsWhenDueInTheSameWindow) {
    VirtualMainQueue queue;
    std::vector<int> ran;
    queue.postAfter(0.1, [&] {
        ran.push_back(1);
        queue.post([&] { ran.push_back(2); });
        queue.postAfter(0.1, [&] { ran.push_back(3); });
        queue.postAfter(5, [&] { ran.push_back(4); });
    });
    queue.advance(0.5);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(VirtualMainQueueTests, RepeatingTimerTicksEveryIntervalUntilCancelledOrDestroyed) {
    VirtualMainQueue queue;
    int ticks = 0;
    Cancellable timer = queue.scheduleRepeating(0.25, 0.05, [&] { ++ticks; });
    queue.advance(1.0);
    EXPECT_EQ(ticks, 4);
    timer.cancel();
    queue.advance(1.0);
    EXPECT_EQ(ticks, 4);

    int selfCancelling = 0;
    Cancellable other;
    other = queue.scheduleRepeating(1, 0, [&] {
        if (++selfCancelling == 2) other.cancel();
    });
    queue.advance(10);
    EXPECT_EQ(selfCancelling, 2);

    {
        Cancellable scoped = queue.scheduleRepeating(1, 0, [&] { ++ticks; });
    }
    queue.advance(5);
    EXPECT_EQ(ticks, 4);
}

TEST(VirtualMainQueueTests, RunUntilPicksUpWorkPostedByOtherThreads) {
    VirtualMainQueue queue;
    std::vector<int> seen;
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i) queue.post([&, i] { seen.push_back(i); });
    });
    EXPECT_TRUE(queue.runUntil([&] { return seen.size() == 3; }, 10));
    poster.join();
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(queue.runUntil([] { return false; }, 0.01));
}

}  // namespace
