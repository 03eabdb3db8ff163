#pragma once

// System counters from the kernel's files: /proc/stat, /proc/meminfo,
// /proc/net/dev, the hardware monitors in /sys/class/hwmon, the graphics
// cards' gpu_busy_percent in /sys/class/drm, and statvfs of the root volume.
// The file system root and the volume are parameters, so tests read a copy
// of a host's files.

#include "Platform/SystemCounters.h"

#include <filesystem>

class ProcSystemCounters final : public SystemCounters {
public:
    explicit ProcSystemCounters(std::filesystem::path root = "/", std::filesystem::path volume = "/");

    std::optional<CPUTicks> cpuTicks() override;
    std::optional<MemoryCounters> memory() override;
    std::optional<DiskCapacity> rootDisk() override;
    std::optional<NetworkCounters> network() override;
    std::optional<double> processorTemperature() override;
    std::optional<double> gpuBusy() override;

private:
    std::filesystem::path root_;
    std::filesystem::path volume_;
};
