#include "Platform/SoundPlayer.h"

#include <array>
#include <utility>

std::optional<std::string> SoundPlayer::soundThemeEvent(std::string_view name) {
    // The one table from our sound names to sound-theme events.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kEvents{{
        {"Glass", "alarm-clock-elapsed"},
        {"Hero", "complete"},
        {"Basso", "dialog-error"},
        {"Funk", "dialog-warning"},
        {"Purr", "message"},
        {"Ping", "message-new-instant"},
    }};
    for (const auto& [ours, event] : kEvents)
        if (ours == name) return std::string(event);
    return std::nullopt;
}
