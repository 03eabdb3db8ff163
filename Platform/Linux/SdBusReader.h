#pragma once

// A private sd-bus connection read on a thread of its own: every message
// sd-bus hands out goes to `onMessage`, and `onLost` runs once when the
// connection fails or the bus closes it; both on the reader's thread.
// Destroying the reader wakes its thread, waits for it and closes the
// connection, without calling `onLost`.
//
//   sd_bus* bus = …;  // made, addressed and started by the caller
//   auto reader = SdBusReader::start(bus, onMessage, onLost);  // owns `bus` from here on
//   if (!reader) …;  // the thread could not be made (the bus is closed already)

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "Platform/Linux/UniqueFd.h"

struct sd_bus;
struct sd_bus_message;

class SdBusReader {
public:
    // Takes `bus` in every case; nullptr when the thread could not be made.
    static std::unique_ptr<SdBusReader> start(sd_bus* bus, std::function<void(sd_bus_message*)> onMessage,
                                              std::function<void()> onLost);
    ~SdBusReader();
    SdBusReader(const SdBusReader&) = delete;
    SdBusReader& operator=(const SdBusReader&) = delete;

private:
    SdBusReader(sd_bus* bus, std::function<void(sd_bus_message*)> onMessage, std::function<void()> onLost);
    void run();

    sd_bus* bus_;
    std::function<void(sd_bus_message*)> onMessage_;
    std::function<void()> onLost_;
    UniqueFd wake_;
    std::thread thread_;
};
