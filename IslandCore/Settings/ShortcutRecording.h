#pragma once

// What one key press does while a shortcut is being recorded: Delete and
// Forward Delete remove the shortcut, Escape cancels, a combination that can
// be a global shortcut is taken, anything else is refused (and the
// recording goes on).

#include "IslandCore/Foundation/KeyCombo.h"

#include <cstdint>
#include <optional>

namespace ShortcutRecording {

inline constexpr std::uint32_t deleteKey = 51;
inline constexpr std::uint32_t forwardDeleteKey = 117;
inline constexpr std::uint32_t escapeKey = 53;

enum class Outcome { remove, cancel, refuse, take };

struct Decision {
    Outcome outcome = Outcome::refuse;
    std::optional<KeyCombo> combo;  // the combination taken
};

// `keyCode` is the positional code of the key, none for a key without one.
Decision decide(std::optional<std::uint32_t> keyCode, KeyCombo::Modifiers modifiers);

}  // namespace ShortcutRecording
