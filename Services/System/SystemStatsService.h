#pragma once

// The system statistics the system section shows: processor load (and its
// last 40 values), memory in use, the root volume's capacity, and for the
// full view the network rates, the processor temperature and the graphics
// processor's load. Samples only while a view is attached: the first viewer
// gets a sample at once and then one every 2 s; the last one to leave stops
// the sampling. Readings that fail leave the last good values. Main queue only.
//
//   SystemStatsService stats(queue, counters);
//   stats.attach();                      // a view came on screen
//   stats.cpu.value();                   // none until the second sample

#include "IslandCore/Foundation/Date.h"
#include "IslandCore/System/SystemStatsSupport.h"
#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/Published.h"

#include <cstdint>
#include <optional>
#include <vector>

class MainQueue;
class SystemCounters;

class SystemStatsService {
public:
    static constexpr double kInterval = 2.0;
    static constexpr double kTolerance = 0.5;
    static constexpr size_t kHistoryLength = 40;

    // Reads the installed memory once, now.
    SystemStatsService(MainQueue& queue, SystemCounters& counters);
    SystemStatsService(const SystemStatsService&) = delete;
    SystemStatsService& operator=(const SystemStatsService&) = delete;

    // Every write is announced, also of an equal value.
    Published<std::optional<double>> cpu;
    Published<uint64_t> memoryUsed{0};
    Published<uint64_t> memoryTotal{0};
    Published<int64_t> diskFree{0};
    Published<int64_t> diskTotal{0};
    Published<std::vector<double>> history;
    // Bytes per second over the last interval; none until two readings.
    Published<std::optional<double>> networkDown;
    Published<std::optional<double>> networkUp;
    // Degrees Celsius; none without a known sensor.
    Published<std::optional<double>> temperature;
    // 0…1; none without a card that reports it.
    Published<std::optional<double>> gpuBusy;

    void attach();
    void detach();
    int64_t viewers() const { return viewers_; }
    bool isSampling() const { return sampling_; }

    // One sample now (attach and the timer call it).
    void sample();

private:
    MainQueue& queue_;
    SystemCounters& counters_;
    int64_t viewers_ = 0;
    Cancellable timer_;
    bool sampling_ = false;
    std::optional<CPUTicks> lastTicks_;
    std::optional<NetworkCounters> lastNetwork_;
    Date lastNetworkAt_;
    AliveToken alive_;
};
