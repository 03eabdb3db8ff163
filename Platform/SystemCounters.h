#pragma once

// The machine's counters for the system statistics: processor ticks, memory,
// the root volume's capacity, network bytes, the processor temperature and the
// graphics processor's busy share. Every reading fails alone and answers none.
//
// Backends: ProcSystemCounters (Platform/Linux: /proc, /sys, statvfs) in the
// application, FakeSystemCounters in tests. Main thread only.

#include "IslandCore/System/SystemStatsSupport.h"

#include <cstdint>
#include <optional>

class SystemCounters {
public:
    struct DiskCapacity {
        int64_t available = 0;  // bytes an ordinary user may still write
        int64_t total = 0;
    };

    virtual ~SystemCounters() = default;

    virtual std::optional<CPUTicks> cpuTicks() = 0;
    virtual std::optional<MemoryCounters> memory() = 0;
    virtual std::optional<DiskCapacity> rootDisk() = 0;
    virtual std::optional<NetworkCounters> network() = 0;
    // Degrees Celsius of the processor package; none without a known sensor.
    virtual std::optional<double> processorTemperature() = 0;
    // 0…1 of the first graphics card that reports it; none otherwise.
    virtual std::optional<double> gpuBusy() = 0;
};
