#pragma once

// System counters that answer what the test set, and count the readings.

#include "Platform/SystemCounters.h"

class FakeSystemCounters final : public SystemCounters {
public:
    std::optional<CPUTicks> cpuTicks() override { return ++reads, ticks; }
    std::optional<MemoryCounters> memory() override { return memoryCounters; }
    std::optional<DiskCapacity> rootDisk() override { return disk; }
    std::optional<NetworkCounters> network() override { return networkCounters; }
    std::optional<double> processorTemperature() override { return temperature; }
    std::optional<double> gpuBusy() override { return gpu; }

    std::optional<CPUTicks> ticks;
    std::optional<MemoryCounters> memoryCounters;
    std::optional<DiskCapacity> disk;
    std::optional<NetworkCounters> networkCounters;
    std::optional<double> temperature;
    std::optional<double> gpu;
    int reads = 0;  // samples taken (one processor reading each)
};
