#include "IslandCore/System/SystemStatsSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(SystemStatsSupport, ProcStatFoldsInterruptsStealAndIOWaitIntoSystemAndIdle) {
    const auto ticks =
        SystemStatsSupport::parseProcStat("cpu  4705 356 584 3699176 2360 7 139 12 99 98\ncpu0 1 2 3 4 5 6 7 8 9 10\n");
    ASSERT_TRUE(ticks);
    EXPECT_EQ(*ticks, (CPUTicks{4705, 584 + 7 + 139 + 12, 3699176 + 2360, 356}));
    // Old kernels write only four counters.
    EXPECT_EQ(SystemStatsSupport::parseProcStat("cpu 1 2 3 4\n"), (CPUTicks{1, 3, 4, 2}));
    EXPECT_FALSE(SystemStatsSupport::parseProcStat("cpu0 1 2 3 4\n"));
    EXPECT_FALSE(SystemStatsSupport::parseProcStat("cpu 1 2 3\n"));
    EXPECT_FALSE(SystemStatsSupport::parseProcStat("cpu 1 x 3 4\n"));
    EXPECT_FALSE(SystemStatsSupport::parseProcStat(""));
}

TEST(SystemStatsSupport, CPUUsageBetweenTwoReadings) {
    const CPUTicks a{100, 50, 1000, 10};
    const struct {
        CPUTicks b;
        std::optional<double> load;
    } cases[] = {
        {{130, 60, 1050, 20}, 0.5},  // 50 busy of 100
        {{200, 50, 1000, 10}, 1.0},  // no idle tick
        {{100, 50, 1100, 10}, 0.0},  // no busy tick
        {a, std::nullopt},  // no tick passed
        {{99, 60, 1100, 10}, std::nullopt},  // user went backwards
        {{130, 60, 999, 20}, std::nullopt},  // idle went backwards
        {{130, 49, 1100, 20}, std::nullopt},  // system went backwards
        {{130, 60, 1100, 9}, std::nullopt},  // nice went backwards
    };
    for (const auto& c : cases) {
        const auto load = SystemStatsSupport::cpuUsage(a, c.b);
        ASSERT_EQ(load.has_value(), c.load.has_value());
        if (load) {
            EXPECT_DOUBLE_EQ(*load, *c.load);
        }
    }
    // Counters near the top of their range do not overflow the sums.
    const uint64_t big = std::numeric_limits<uint64_t>::max() / 4;
    const auto load = SystemStatsSupport::cpuUsage({big, big, big, big}, {big + 3, big, big + 1, big});
    ASSERT_TRUE(load);
    EXPECT_DOUBLE_EQ(*load, 0.75);
}

TEST(SystemStatsSupport, MemoryAndNetworkCounters) {
    const auto memory = SystemStatsSupport::parseMemInfo("MemTotal:  1000 kB\nMemFree: 10 kB\nMemAvailable:  250 kB\n");
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->total, 1024000u);
    EXPECT_EQ(SystemStatsSupport::memoryUsed(*memory), 750u * 1024);
    EXPECT_EQ(SystemStatsSupport::memoryUsed({100, 200}), 0u);
    EXPECT_FALSE(SystemStatsSupport::parseMemInfo("MemTotal: 1000 kB\nMemFree: 10 kB\n"));

    const auto network = SystemStatsSupport::parseNetDev(
        "Inter-|   Receive |  Transmit\n"
        " face |bytes    packets errs drop fifo frame compressed multicast|bytes ...\n"
        "    lo: 500 5 0 0 0 0 0 0 500 5 0 0 0 0 0 0\n"
        "  eth0:1000 10 0 0 0 0 0 0 200 2 0 0 0 0 0 0\n"
        " wlan0: 24 1 0 0 0 0 0 0 6 1 0 0 0 0 0 0\n");
    EXPECT_EQ(network, (NetworkCounters{1024, 206}));
    EXPECT_FALSE(SystemStatsSupport::parseNetDev("no table here"));

    EXPECT_EQ(SystemStatsSupport::rate(100, 300, 2), 100.0);
    EXPECT_FALSE(SystemStatsSupport::rate(300, 100, 2));
    EXPECT_FALSE(SystemStatsSupport::rate(100, 300, 0));
}

TEST(SystemStatsSupport, ProcessorTemperaturePrefersThePackageSensor) {
    const std::vector<TemperatureSensor> intel{
        {"acpitz", "", 27}, {"coretemp", "Core 0", 49}, {"coretemp", "Package id 0", 52}};
    EXPECT_EQ(SystemStatsSupport::processorTemperature(intel), 52.0);
    const std::vector<TemperatureSensor> amd{{"k10temp", "Tccd1", 40}, {"k10temp", "Tctl", 61.5}};
    EXPECT_EQ(SystemStatsSupport::processorTemperature(amd), 61.5);
    const std::vector<TemperatureSensor> other{
        {"acpitz", "", 27}, {"nvme", "Composite", 36}, {"coretemp", "Core 0", 49}};
    EXPECT_FALSE(SystemStatsSupport::processorTemperature(other));
}

TEST(SystemStatsSupport, FormatBytes) {
    const struct {
        int64_t bytes;
        const char* locale;
        const char* text;
    } cases[] = {
        {0, "en_US", "0 KB"},
        {1, "en_US", "1 byte"},
        {1023, "en_US", "1023 bytes"},
        {1024, "en_US", "1 KB"},
        {1536, "en_US", "2 KB"},
        {1048575, "en_US", "1 MB"},  // rounding carries into the next unit
        {123456789, "en_US", "117.7 MB"},
        {1572864, "en_US", "1.5 MB"},
        {1572864, "de_DE", "1,5 MB"},
        {5368709120, "en_US", "5 GB"},
        {int64_t{1} << 40, "en_US", "1 TB"},
        {2469606195, "en_US", "2.3 GB"},
        {2480343613, "en_US", "2.31 GB"},
        {1098437885952, "de_DE", "1.023 GB"},
        {-2048, "en_US", "-2 KB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(SystemStatsSupport::formatBytes(c.bytes, c.locale), c.text);
    }
}

}  // namespace
