#pragma once

// A private sd-bus connection read on a thread of its own: every message
// sd-bus hands out goes to `onMessage`, and `onLost` runs once when the
// connection fails or the bus closes it; both on the reader's thread.
// Destroying the reader wakes its thread, waits for it and closes the
// connection, without calling `onLost`.
//
// A connection just started may still wait for the bus's answer to its Hello
// (sd_bus_start does not wait for it). With an `answer` the reader waits for
// it on its thread, at most `timeout` seconds: `answered(true)` once the bus
// answered, then the connection is read as above; `answered(false)` when the
// connection failed or the time ran out first, and the reader's thread closes
// the connection and ends without calling `onLost`. Nothing ever waits for a
// bus on the thread that starts the reader.
//
//   sd_bus* bus = …;  // made, addressed and started by the caller
//   auto reader = SdBusReader::start(bus, onMessage, onLost);  // owns `bus` from here on
//   if (!reader) …;  // the thread could not be made (the bus is closed already)

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "Platform/Linux/UniqueFd.h"

struct sd_bus;
struct sd_bus_message;

class SdBusReader {
public:
    struct Answer {
        double timeout = 0;  // seconds
        std::function<void(bool answered)> answered;
    };

    // Takes `bus` in every case; nullptr when the thread could not be made.
    static std::unique_ptr<SdBusReader> start(sd_bus* bus, std::function<void(sd_bus_message*)> onMessage,
                                              std::function<void()> onLost, std::optional<Answer> answer = {});
    ~SdBusReader();
    SdBusReader(const SdBusReader&) = delete;
    SdBusReader& operator=(const SdBusReader&) = delete;

private:
    SdBusReader(sd_bus* bus, std::function<void(sd_bus_message*)> onMessage, std::function<void()> onLost,
                std::optional<Answer> answer);
    void run();

    sd_bus* bus_;
    std::function<void(sd_bus_message*)> onMessage_;
    std::function<void()> onLost_;
    std::optional<Answer> answer_;
    UniqueFd wake_;
    std::thread thread_;
};
