#pragma once

// The read-only fallback of now playing: a player's change notification,
// as an information dictionary, turned into a snapshot.
//
// Keys read (all optional): "Player State" (text: Playing, Paused, Stopped,
// any letter case), "Name", "Artist", "Album" (texts), "Total Time" and
// "Duration" (milliseconds), "Playback Position" (seconds), "Track ID"
// (text), "PersistentID" (any value). Numbers may come as JSON numbers or as
// decimal texts.

#include "IslandCore/Music/NowPlayingSnapshot.h"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>

namespace PlayerNotificationSupport {

// Where notifications come from and which application they stand for.
struct Source {
    std::string notificationName;
    std::string bundleID;
    friend bool operator==(const Source&, const Source&) = default;
};

inline const Source music{"com.apple.Music.playerInfo", "com.apple.Music"};
inline const Source spotify{"com.spotify.client.PlaybackStateChanged", "com.spotify.client"};
inline const std::array<Source, 2> all{music, spotify};

// None means nothing is playing: a stopped player, or no name. `info` that
// is not an object counts as empty.
std::optional<NowPlayingSnapshot> snapshot(const nlohmann::json& info, const Source& source, Date now);

}  // namespace PlayerNotificationSupport
