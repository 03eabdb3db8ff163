#pragma once

// What the local API reads and commands of the music player: the
// now-playing snapshot, the transport commands and relative seeks. The
// application gives an adapter over NowPlayingService; tests and the API
// harness give their own.

#include "IslandCore/Music/NowPlayingSnapshot.h"
#include "Platform/Published.h"
#include "Services/Music/NowPlayingService.h"

#include <optional>

class APIMusic {
public:
    virtual ~APIMusic() = default;
    // No snapshot: nothing is playing or paused.
    virtual const Published<std::optional<NowPlayingSnapshot>>& snapshot() const = 0;
    virtual void send(const NowPlayingService::Command& command) = 0;
    // Seeks by `seconds` from the current position (negative goes back).
    virtual void skip(double seconds) = 0;

    // The application's now-playing service.
    static std::unique_ptr<APIMusic> over(NowPlayingService& service);
    // Nothing ever plays; commands go nowhere (while no now-playing service runs).
    static std::unique_ptr<APIMusic> silent();
};
