#pragma once

// Which keystroke pastes the clipboard into a window, by its WM_CLASS:
// Control+V almost everywhere, Control+Shift+V in terminals (Control+V is a
// control character there), nothing in terminals that have no clipboard
// chord at all (they paste only the PRIMARY selection, by mouse).

#include <string_view>

enum class PasteChord { controlV, controlShiftV, none };

namespace PasteChordSupport {

// Instance and class of the window's WM_CLASS, compared ignoring case.
PasteChord chord(std::string_view wmClassInstance, std::string_view wmClassClass);

}  // namespace PasteChordSupport
