#include "Platform/Linux/UPowerPowerSources.h"

std::optional<BatteryReading> UPowerPowerSources::read() {
    auto result = client_.read();
    if (!result.snapshot) return std::nullopt;
    return PowerSupplySupport::internalBattery(result.snapshot->devices, result.snapshot->onBattery);
}

bool UPowerPowerSources::watch() {
    if (signals_) return true;
    auto changes = changes_;
    auto signals = std::make_unique<UPowerSignals>(mainQueue_, [changes](UPowerSignals::Kind) { changes.send({}); });
    if (!signals->isListening()) return false;
    signals_ = std::move(signals);
    return true;
}
