#include "Services/System/SystemStatsService.h"

#include "Platform/Fake/FakeSystemCounters.h"
#include "Platform/Fake/VirtualMainQueue.h"

#include <gtest/gtest.h>

namespace {

class SystemStatsServiceTest : public ::testing::Test {
protected:
    SystemStatsServiceTest() {
        counters.ticks = CPUTicks{100, 100, 800, 0};
        counters.memoryCounters = MemoryCounters{8000, 6000};
        counters.disk = SystemCounters::DiskCapacity{300, 1000};
        counters.networkCounters = NetworkCounters{1000, 500};
    }
    // The next reading: `busy` of 100 ticks were busy.
    void tick(uint64_t busy) {
        counters.ticks->user += busy;
        counters.ticks->idle += 100 - busy;
    }

    VirtualMainQueue queue;
    FakeSystemCounters counters;
};

TEST_F(SystemStatsServiceTest, SamplesOnlyWhileAViewIsAttached) {
    SystemStatsService stats(queue, counters);
    EXPECT_EQ(stats.memoryTotal.value(), 8000u);
    queue.advance(10);
    EXPECT_EQ(counters.reads, 0);

    stats.attach();
    // The first sample fills memory and disk at once; the load needs two readings.
    EXPECT_EQ(counters.reads, 1);
    EXPECT_EQ(stats.memoryUsed.value(), 2000u);
    EXPECT_EQ(stats.diskFree.value(), 300);
    EXPECT_EQ(stats.diskTotal.value(), 1000);
    EXPECT_FALSE(stats.cpu.value());
    EXPECT_TRUE(stats.history.value().empty());

    tick(25);
    counters.networkCounters = NetworkCounters{5000, 700};
    queue.advance(2);
    EXPECT_EQ(counters.reads, 2);
    EXPECT_EQ(stats.cpu.value(), 0.25);
    EXPECT_EQ(stats.history.value(), std::vector<double>{0.25});
    EXPECT_EQ(stats.networkDown.value(), 2000.0);
    EXPECT_EQ(stats.networkUp.value(), 100.0);

    // A second viewer only counts; one leaving keeps the sampling.
    stats.attach();
    EXPECT_EQ(counters.reads, 2);
    stats.detach();
    queue.advance(2);
    EXPECT_EQ(counters.reads, 3);

    // The last one leaving stops it and forgets the last reading; the values stay.
    stats.detach();
    EXPECT_FALSE(stats.isSampling());
    queue.advance(10);
    EXPECT_EQ(counters.reads, 3);
    EXPECT_EQ(stats.memoryUsed.value(), 2000u);
    stats.detach();
    EXPECT_EQ(stats.viewers(), 0);

    // Back from idle: the first sample has no earlier reading, the old load stays.
    tick(90);
    stats.attach();
    EXPECT_EQ(stats.cpu.value(), 0.25);
    tick(50);
    queue.advance(2);
    EXPECT_EQ(stats.cpu.value(), 0.5);
}

TEST_F(SystemStatsServiceTest, HistoryKeepsTheLastFortyLoads) {
    SystemStatsService stats(queue, counters);
    stats.attach();
    for (int i = 1; i <= 45; ++i) {
        tick(static_cast<uint64_t>(i));
        queue.advance(2);
    }
    ASSERT_EQ(stats.history.value().size(), 40u);
    EXPECT_DOUBLE_EQ(stats.history.value().front(), 0.06);
    EXPECT_DOUBLE_EQ(stats.history.value().back(), 0.45);
}

TEST_F(SystemStatsServiceTest, FailedOrEmptyReadingsLeaveTheLastGoodValues) {
    SystemStatsService stats(queue, counters);
    stats.attach();
    tick(40);
    queue.advance(2);
    ASSERT_EQ(stats.cpu.value(), 0.4);

    // Same ticks: no load, but the reading replaces the last one.
    queue.advance(2);
    EXPECT_EQ(stats.cpu.value(), 0.4);
    EXPECT_EQ(stats.history.value().size(), 1u);

    // A counter that went backwards gives no value (not 0 or 1).
    counters.ticks = CPUTicks{10, 10, 10, 0};
    queue.advance(2);
    EXPECT_EQ(stats.cpu.value(), 0.4);
    EXPECT_EQ(stats.history.value().size(), 1u);
    // …and the next interval is measured from it.
    tick(10);
    queue.advance(2);
    EXPECT_EQ(stats.cpu.value(), 0.1);

    counters.ticks.reset();
    counters.memoryCounters.reset();
    counters.disk.reset();
    counters.networkCounters.reset();
    queue.advance(2);
    EXPECT_EQ(stats.cpu.value(), 0.1);
    EXPECT_EQ(stats.memoryUsed.value(), 2000u);
    EXPECT_EQ(stats.diskFree.value(), 300);
    EXPECT_EQ(stats.diskTotal.value(), 1000);
    EXPECT_FALSE(stats.temperature.value());
    EXPECT_FALSE(stats.gpuBusy.value());

    counters.temperature = 55.0;
    counters.gpu = 0.3;
    queue.advance(2);
    EXPECT_EQ(stats.temperature.value(), 55.0);
    EXPECT_EQ(stats.gpuBusy.value(), 0.3);
}

TEST_F(SystemStatsServiceTest, TheTimerStopsWithTheService) {
    {
        SystemStatsService stats(queue, counters);
        stats.attach();
    }
    queue.advance(10);
    EXPECT_EQ(counters.reads, 1);
}

}  // namespace
