#pragma once

// The arithmetic of the system statistics: processor load between two
// readings of the kernel's tick counters, memory in use, network rates, the
// processor temperature among the hardware sensors, and byte texts. Parsers
// take the text of /proc and /sys files; nothing here reads a file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Cumulative processor ticks of all processors together.
struct CPUTicks {
    uint64_t user = 0;
    uint64_t system = 0;  // kernel, interrupts, soft interrupts and time stolen by a hypervisor
    uint64_t idle = 0;  // idle and waiting for I/O
    uint64_t nice = 0;
    friend bool operator==(const CPUTicks&, const CPUTicks&) = default;
};

struct MemoryCounters {
    uint64_t total = 0;  // bytes installed (MemTotal)
    uint64_t available = 0;  // bytes available to new work without swapping (MemAvailable)
};

// Bytes moved through every interface but the loopback one.
struct NetworkCounters {
    uint64_t received = 0;
    uint64_t sent = 0;
    friend bool operator==(const NetworkCounters&, const NetworkCounters&) = default;
};

// One temperature sensor of a hardware monitor.
struct TemperatureSensor {
    std::string chip;  // the monitor's "name" (coretemp, k10temp, …)
    std::string label;  // the sensor's label ("Package id 0", "Tctl", …), empty without one
    double celsius = 0;
};

namespace SystemStatsSupport {

// The aggregate "cpu " line of /proc/stat. None without it or with fewer than
// four counters.
std::optional<CPUTicks> parseProcStat(std::string_view text);

// Load 0…1 from reading `a` to the later reading `b`: busy ticks over all
// ticks. None when no tick passed, or when a counter went backwards (a reset
// or a counter read from elsewhere tells nothing about the interval).
std::optional<double> cpuUsage(const CPUTicks& a, const CPUTicks& b);

// MemTotal and MemAvailable of /proc/meminfo in bytes; none without both.
std::optional<MemoryCounters> parseMemInfo(std::string_view text);
// Installed minus available, 0 when more is available than installed.
uint64_t memoryUsed(const MemoryCounters& counters);

// The sums over the interfaces of /proc/net/dev, "lo" excluded; none when the
// text has no interface table.
std::optional<NetworkCounters> parseNetDev(std::string_view text);
// Bytes per second between two readings `seconds` apart; none for a counter
// that went backwards or an interval that is not positive.
std::optional<double> rate(uint64_t earlier, uint64_t later, double seconds);

// The processor package temperature: Intel's coretemp "Package id 0", else
// AMD's k10temp "Tctl"; none without either.
std::optional<double> processorTemperature(const std::vector<TemperatureSensor>& sensors);

// A byte count as the user reads it, 1024-based: "0 KB"; "1 byte" and
// "N bytes" below 1 KB; then KB with no decimals, MB with one, GB and larger
// with two, trailing zeros dropped, numbers written for `locale` (an ICU
// locale id such as "de_DE"; empty for the process default).
std::string formatBytes(int64_t bytes, std::string_view locale = {});

}  // namespace SystemStatsSupport
