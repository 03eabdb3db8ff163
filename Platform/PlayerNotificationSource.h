#pragma once

// Media players' own change notifications, read-only: each one names its
// player (a Source) and carries an information dictionary with the keys
// PlayerNotificationSupport reads ("Player State", "Name", "Artist", ...).
//
// Backends: MprisNotificationSource (Platform/Linux: MPRIS players on the
// session bus) in the application, FakePlayerNotificationSource in tests.

#include "IslandCore/Music/PlayerNotificationSupport.h"
#include "Platform/Cancellable.h"

#include <functional>

class PlayerNotificationSource {
public:
    using Handler = std::function<void(const PlayerNotificationSupport::Source& source, const nlohmann::json& info)>;

    virtual ~PlayerNotificationSource() = default;

    // Delivers notifications to `handler` on the main queue until the handle
    // is cancelled (nothing is delivered after that). The players that exist
    // already are delivered once first.
    [[nodiscard]] virtual Cancellable observe(Handler handler) = 0;
};
