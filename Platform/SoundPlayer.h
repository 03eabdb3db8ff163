#pragma once

// Plays the application's named alert sounds ("Glass", "Hero", …). Names are
// the stored, design-level names; each backend maps them to what it can play
// (on Linux: events of the freedesktop sound theme, see soundThemeEvent()).
// Playing never blocks and never fails loudly: a sound that cannot be played
// is skipped.

#include <optional>
#include <string>
#include <string_view>

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(std::string_view name) = 0;

    // The freedesktop sound-theme event for a named sound, or none for a name
    // we do not know.
    static std::optional<std::string> soundThemeEvent(std::string_view name);
};
