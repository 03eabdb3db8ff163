#pragma once

// Listens to the UPower daemon on the system bus from a thread of its own
// and posts each signal to the main queue: a property of the daemon or of a
// device changed, or a device was added or removed. Without a system bus it
// logs one line and posts nothing.

#include "Platform/AliveToken.h"
#include "Platform/Linux/SystemBusSignals.h"
#include "Platform/MainQueue.h"

#include <functional>
#include <memory>

class UPowerSignals {
public:
    enum class Kind { changed, deviceAdded, deviceRemoved };

    // `onSignal` runs on the main queue, never after destruction.
    UPowerSignals(MainQueue& mainQueue, std::function<void(Kind)> onSignal);
    ~UPowerSignals();
    UPowerSignals(const UPowerSignals&) = delete;
    UPowerSignals& operator=(const UPowerSignals&) = delete;

    // Whether the bus connection and the matches were set up. Waits for the
    // thread to get that far.
    bool isListening() { return signals_->isListening(); }

private:
    MainQueue& mainQueue_;
    std::function<void(Kind)> onSignal_;
    AliveToken alive_;
    std::unique_ptr<SystemBusSignals> signals_;
};
