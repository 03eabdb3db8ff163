#pragma once

#include "IslandCore/Foundation/EnumNames.h"

#include <optional>
#include <string_view>

// A reason why the open island must not close under the user's hand.
enum class CloseBlocker { drag, menu, textInput, popover };

inline constexpr EnumNames<CloseBlocker, 4> kCloseBlockerNames{{{{CloseBlocker::drag, "drag"},
                                                                 {CloseBlocker::menu, "menu"},
                                                                 {CloseBlocker::textInput, "textInput"},
                                                                 {CloseBlocker::popover, "popover"}}}};

constexpr std::string_view toString(CloseBlocker value) { return kCloseBlockerNames.toString(value); }
constexpr std::optional<CloseBlocker> closeBlockerFromString(std::string_view raw) {
    return kCloseBlockerNames.fromString(raw);
}
