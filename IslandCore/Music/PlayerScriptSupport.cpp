#include "IslandCore/Music/PlayerScriptSupport.h"

#include "IslandCore/Foundation/NumberText.h"

#include <algorithm>
#include <cmath>

namespace PlayerScriptSupport {

std::optional<std::string> script(const PlayerAction& action, const std::optional<std::string>& bundleID) {
    if (bundleID != spotify) return std::nullopt;
    std::string verb;
    switch (action.kind) {
    case PlayerAction::Kind::seek:
        if (!std::isfinite(action.seconds)) return std::nullopt;
        verb = "set player position to " + NumberText::fixed(action.seconds > 0 ? action.seconds : 0.0, 3);
        break;
    case PlayerAction::Kind::togglePlayPause: verb = "playpause"; break;
    case PlayerAction::Kind::next: verb = "next track"; break;
    case PlayerAction::Kind::previous: verb = "previous track"; break;
    case PlayerAction::Kind::shuffle: verb = "set shuffling to not shuffling"; break;
    case PlayerAction::Kind::cycleRepeat: verb = "set repeating to not repeating"; break;
    }
    return std::string("tell application id \"") + spotify + "\" to " + verb;
}

}  // namespace PlayerScriptSupport
