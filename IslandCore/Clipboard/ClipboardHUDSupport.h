#pragma once

// The copy, cut and paste toast's rules: which keystroke is a clipboard
// shortcut, whether a clipboard change came from a copy or a cut, and which
// clipboard types mark background writes that deserve no toast.

#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Foundation/EnumNames.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

enum class ClipboardAction { copy, cut, paste };

inline constexpr EnumNames<ClipboardAction, 3> kClipboardActionNames{
    {{{ClipboardAction::copy, "copy"}, {ClipboardAction::cut, "cut"}, {ClipboardAction::paste, "paste"}}}};

namespace ClipboardHUDSupport {

// Positional key codes of the X, C and V keys.
inline constexpr int64_t keyX = 7;
inline constexpr int64_t keyC = 8;
inline constexpr int64_t keyV = 9;

// How long after a copy or cut keystroke a clipboard change is attributed to it.
inline constexpr double kShortcutWindow = 1.5;

// Transient and generated-content markers: such writes raise no toast.
const std::set<std::string>& backgroundTypes();

struct Shortcut {
    ClipboardAction action = ClipboardAction::copy;
    Date at;
};

// By the key's letter when it types a Latin letter (up to U+024F), else by its
// position: Command alone (Shift allowed for paste) with C, X or V.
// `characters` are what the key types ignoring modifiers.
std::optional<ClipboardAction> action(int64_t keyCode, const std::optional<std::string>& characters, bool command,
                                      bool shift, bool option, bool control);
// By position alone.
std::optional<ClipboardAction> action(int64_t keyCode, bool command, bool shift, bool option, bool control);

// "Copied", "Cut" or "Pasted".
std::string_view message(ClipboardAction action);

// Copy, unless the last shortcut was a copy or cut no more than `window`
// seconds before the change (a change before the keystroke counts as within).
ClipboardAction action(Date changeAt, const std::optional<Shortcut>& lastShortcut, double window);

}  // namespace ClipboardHUDSupport
