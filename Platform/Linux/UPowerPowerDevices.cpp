#include "Platform/Linux/UPowerPowerDevices.h"

PowerDevices::Result UPowerPowerDevices::read() {
    auto result = client_.read();
    if (!result.snapshot) return {std::nullopt, result.error};
    return {std::move(result.snapshot->devices), 0};
}

bool UPowerPowerDevices::watch() {
    if (signals_) return true;
    auto changes = changes_;
    auto signals = std::make_unique<UPowerSignals>(mainQueue_, [changes](UPowerSignals::Kind kind) {
        if (kind != UPowerSignals::Kind::changed) changes.send({});
    });
    if (!signals->isListening()) return false;
    signals_ = std::move(signals);
    return true;
}
