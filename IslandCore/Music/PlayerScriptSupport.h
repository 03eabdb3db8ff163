#pragma once

// Transport commands as scripts for players that take them (Spotify's
// scripting interface), addressed by the player's application id.

#include <optional>
#include <string>

// A command that has a script form.
struct PlayerAction {
    enum class Kind { seek, togglePlayPause, next, previous, shuffle, cycleRepeat };
    Kind kind = Kind::togglePlayPause;
    double seconds = 0;  // seek only

    static PlayerAction seek(double seconds) { return {Kind::seek, seconds}; }
    static PlayerAction of(Kind kind) { return {kind, 0}; }

    friend bool operator==(const PlayerAction&, const PlayerAction&) = default;
};

namespace PlayerScriptSupport {

inline constexpr const char* spotify = "com.spotify.client";

// The script for `action`, only when `bundleID` is exactly Spotify's id:
//   tell application id "com.spotify.client" to <verb>
// A seek to a negative position seeks to 0; a seek that is not finite has no script.
std::optional<std::string> script(const PlayerAction& action, const std::optional<std::string>& bundleID);

}  // namespace PlayerScriptSupport
