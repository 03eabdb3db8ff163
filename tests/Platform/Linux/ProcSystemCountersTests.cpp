#include "Platform/Linux/ProcSystemCounters.h"

#include "tests/TestComponents.h"
#include "tests/Support/TempFolder.h"
#include "tests/TestPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <sys/statvfs.h>

namespace fs = std::filesystem;

namespace {

const fs::path kHost = fs::path(TestPaths::fixtures()) / "system" / "debian-host";

TEST(ProcSystemCounters, ReadsTheFilesOfADebianHost) {
    ProcSystemCounters counters(kHost, kHost);
    EXPECT_EQ(counters.cpuTicks(), (CPUTicks{4705, 584 + 139 + 12, 3699176 + 2360, 356}));
    const auto memory = counters.memory();
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->total, 16303428ull * 1024);
    EXPECT_EQ(memory->available, 12954120ull * 1024);
    EXPECT_EQ(counters.network(), (NetworkCounters{734219874ull + 1000000, 41255981ull + 500000}));
    EXPECT_EQ(counters.processorTemperature(), 52.0);
    EXPECT_EQ(counters.gpuBusy(), 0.17);
    EXPECT_TRUE(counters.rootDisk());
}

TEST(ProcSystemCounters, MissingFilesAndSensorsGiveNone) {
    TempFolder empty("proc-empty");
    ProcSystemCounters counters(empty.path(), empty.path() / "no-such-volume");
    EXPECT_FALSE(counters.cpuTicks());
    EXPECT_FALSE(counters.memory());
    EXPECT_FALSE(counters.network());
    EXPECT_FALSE(counters.processorTemperature());
    EXPECT_FALSE(counters.gpuBusy());
    EXPECT_FALSE(counters.rootDisk());

    // A monitor of an unknown chip, or a card that reports nonsense.
    TempFolder::write(empty / "sys/class/hwmon/hwmon0/name", "k10temp\n");
    TempFolder::write(empty / "sys/class/hwmon/hwmon0/temp1_input", "61250\n");
    TempFolder::write(empty / "sys/class/hwmon/hwmon0/temp1_label", "Tccd1\n");
    TempFolder::write(empty / "sys/class/drm/card0/device/gpu_busy_percent", "250\n");
    EXPECT_FALSE(counters.processorTemperature());
    EXPECT_FALSE(counters.gpuBusy());
    TempFolder::write(empty / "sys/class/hwmon/hwmon0/temp2_input", "58500\n");
    TempFolder::write(empty / "sys/class/hwmon/hwmon0/temp2_label", "Tctl\n");
    EXPECT_EQ(counters.processorTemperature(), 58.5);
}

std::string output(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return {};
    std::string text;
    std::array<char, 4096> buffer{};
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) text.append(buffer.data(), n);
    return text;
}

bool within(double value, double expected, double share) {
    return std::fabs(value - expected) <= std::fabs(expected) * share;
}

TEST(ProcSystemCounters, AgreesWithFreeAndDfOnThisMachine) {
    if (!TestComponents::findProgram("free") || !TestComponents::findProgram("df"))
        GTEST_SKIP() << "free or df missing";
    ProcSystemCounters counters;
    const auto memory = counters.memory();
    ASSERT_TRUE(memory);
    // free -b: "Mem:  total used free shared buff/cache available"
    std::istringstream free(output("LC_ALL=C free -b | awk '/^Mem:/ {print $2, $7}'"));
    double total = 0, available = 0;
    free >> total >> available;
    ASSERT_GT(total, 0);
    EXPECT_TRUE(within(static_cast<double>(memory->total), total, 0.01));
    // Memory in use moves between the two readings: within 1 % of all memory.
    EXPECT_LE(std::fabs(static_cast<double>(SystemStatsSupport::memoryUsed(*memory)) - (total - available)),
              0.01 * total);

    const auto disk = counters.rootDisk();
    ASSERT_TRUE(disk);
    std::istringstream df(output("LC_ALL=C df -B1 --output=size,avail / | tail -n 1"));
    double size = 0, avail = 0;
    df >> size >> avail;
    ASSERT_GT(size, 0);
    EXPECT_TRUE(within(static_cast<double>(disk->total), size, 0.01));
    EXPECT_TRUE(within(static_cast<double>(disk->available), avail, 0.01));
    EXPECT_TRUE(counters.cpuTicks());
}

}  // namespace
