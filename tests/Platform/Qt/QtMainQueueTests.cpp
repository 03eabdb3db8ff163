#include "Platform/Qt/QtMainQueue.h"

#include "QtTestApplication.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

class QtMainQueueTests : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureQtApplication(); }

    // Spins the event loop until `done` holds; the deadline only bounds a hang.
    static bool spinUntil(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }
};

TEST_F(QtMainQueueTests, WorkFromAnyThreadRunsOnTheMainThreadInOrder) {
    QtMainQueue queue;
    std::vector<int> ran;
    std::atomic<bool> offMain{false};
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i)
            queue.post([&, i] {
                if (QThread::currentThread() != QCoreApplication::instance()->thread()) offMain = true;
                ran.push_back(i);
            });
    });
    poster.join();
    ASSERT_TRUE(spinUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(offMain);
}

TEST_F(QtMainQueueTests, DelayedWorkRunsByDeadlineAndCancelledWorkNever) {
    QtMainQueue queue;
    std::vector<int> ran;
    queue.postAfter(0.1, [&] { ran.push_back(100); });
    queue.postAfter(0.05, [&] { ran.push_back(50); });
    WorkItem cancelled = queue.postAfter(0.01, [&] { ran.push_back(-1); });
    cancelled.cancel();
    std::thread([&] { queue.postAfter(0.02, [&] { ran.push_back(20); }); }).join();
    ASSERT_TRUE(spinUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(std::count(ran.begin(), ran.end(), 20), 1);
    EXPECT_LT(std::find(ran.begin(), ran.end(), 50), std::find(ran.begin(), ran.end(), 100));
}

TEST_F(QtMainQueueTests, RepeatingTimerStopsWhenCancelled) {
    QtMainQueue queue;
    int ticks = 0;
    Cancellable timer = queue.scheduleRepeating(0.01, 0, [&] { ++ticks; });
    ASSERT_TRUE(spinUntil([&] { return ticks >= 3; }));
    timer.cancel();
    const int atCancel = ticks;
    // A sentinel due after several more ticks would have been: a live timer would tick before it runs.
    bool sentinel = false;
    queue.postAfter(0.05, [&] { sentinel = true; });
    ASSERT_TRUE(spinUntil([&] { return sentinel; }));
    EXPECT_EQ(ticks, atCancel);
}

TEST_F(QtMainQueueTests, NowIsTheWallClock) {
    QtMainQueue queue;
    const double wall = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(queue.now().secondsSince1970, wall, 5.0);
}

}  // namespace
