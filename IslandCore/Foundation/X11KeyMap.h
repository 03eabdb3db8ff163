#pragma once

// Positional key codes (the codes KeyCombo stores) to Linux evdev key codes
// and X11 keycodes. X servers with evdev keymaps number keys as evdev + 8.

#include <cstdint>
#include <optional>

namespace X11KeyMap {

// The evdev code (linux/input-event-codes.h) of a positional key code, for
// every key of KeyCombo::keyNames; no value for any other code.
std::optional<std::uint32_t> evdevCode(std::uint32_t keyCode);

// The X11 keycode of a positional key code: evdevCode + 8.
std::optional<std::uint32_t> x11KeyCode(std::uint32_t keyCode);

// The positional key code of an evdev code (the inverse of evdevCode).
std::optional<std::uint32_t> keyCodeForEvdev(std::uint32_t evdev);

}  // namespace X11KeyMap
