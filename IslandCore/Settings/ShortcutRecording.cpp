#include "IslandCore/Settings/ShortcutRecording.h"

namespace ShortcutRecording {

Decision decide(std::optional<std::uint32_t> keyCode, KeyCombo::Modifiers modifiers) {
    if (!keyCode) return {Outcome::refuse, std::nullopt};
    if (*keyCode == deleteKey || *keyCode == forwardDeleteKey) return {Outcome::remove, std::nullopt};
    if (*keyCode == escapeKey) return {Outcome::cancel, std::nullopt};
    // Only the four named modifiers count.
    using M = KeyCombo::Modifiers;
    const KeyCombo combo{*keyCode, M{modifiers.rawValue & (M::control | M::option | M::shift | M::command)}};
    if (!combo.isValidGlobal()) return {Outcome::refuse, std::nullopt};
    return {Outcome::take, combo};
}

}  // namespace ShortcutRecording
