#pragma once

// The weather for the chosen place. A stand-in until the utilities feature
// lands: it never fetches, so there is no snapshot and the weather badge
// shows nothing. The utilities feature replaces this class (and the badge).

#include "Platform/Published.h"
#include "Platform/SharedInstance.h"

#include <optional>
#include <string>

class WeatherService : public SharedInstance<WeatherService> {
public:
    struct Snapshot {
        double temperature = 0;
        int64_t code = 0;
        bool isDay = true;
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };

    // Absent until a forecast was read. Published on the main queue.
    Published<std::optional<Snapshot>> snapshot;

    void start() {}

    static WeatherService& unavailable() {
        static WeatherService standIn;
        return standIn;
    }
};
