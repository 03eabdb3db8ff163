#include "Services/System/SystemStatsService.h"

#include "Platform/MainQueue.h"
#include "Platform/SystemCounters.h"

SystemStatsService::SystemStatsService(MainQueue& queue, SystemCounters& counters)
    : queue_(queue), counters_(counters) {
    if (const auto memory = counters_.memory()) memoryTotal.set(memory->total);
}

void SystemStatsService::attach() {
    ++viewers_;
    if (sampling_) return;
    sampling_ = true;
    sample();
    AliveToken::Guard alive = alive_.guard();
    timer_ = queue_.scheduleRepeating(kInterval, kTolerance, [this, alive] {
        if (alive) sample();
    });
}

void SystemStatsService::detach() {
    viewers_ = viewers_ > 0 ? viewers_ - 1 : 0;
    if (viewers_ > 0) return;
    timer_.cancel();
    sampling_ = false;
    lastTicks_.reset();
    lastNetwork_.reset();
}

void SystemStatsService::sample() {
    if (const auto ticks = counters_.cpuTicks()) {
        if (lastTicks_) {
            if (const auto load = SystemStatsSupport::cpuUsage(*lastTicks_, *ticks)) {
                cpu.set(load);
                std::vector<double> values = history.value();
                values.push_back(*load);
                if (values.size() > kHistoryLength)
                    values.erase(values.begin(), values.end() - static_cast<std::ptrdiff_t>(kHistoryLength));
                history.set(std::move(values));
            }
        }
        lastTicks_ = ticks;
    }
    if (const auto memory = counters_.memory()) memoryUsed.set(SystemStatsSupport::memoryUsed(*memory));
    if (const auto disk = counters_.rootDisk()) {
        diskFree.set(disk->available);
        diskTotal.set(disk->total);
    }
    const Date now = queue_.now();
    if (const auto network = counters_.network()) {
        if (lastNetwork_) {
            const double seconds = now.secondsSince(lastNetworkAt_);
            const auto down = SystemStatsSupport::rate(lastNetwork_->received, network->received, seconds);
            const auto up = SystemStatsSupport::rate(lastNetwork_->sent, network->sent, seconds);
            if (down) networkDown.set(down);
            if (up) networkUp.set(up);
        }
        lastNetwork_ = network;
        lastNetworkAt_ = now;
    }
    if (const auto celsius = counters_.processorTemperature()) temperature.set(celsius);
    if (const auto busy = counters_.gpuBusy()) gpuBusy.set(busy);
}
