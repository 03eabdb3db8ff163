#pragma once

// Turns the shelf menu's entries into a ContextMenu: commands with their
// symbols, separators and submenus. The menu owns copies of the entries' work;
// a command runs only while `applies` (when given) answers true at the pick,
// so a menu whose items left the shelf while it was open does nothing.

#include "Services/Shelf/ShelfMenu.h"

#include <functional>

class ContextMenu;
class QWidget;

namespace ShelfMenuView {

// `anchor`: the tile the menu is opened on (see ContextMenu).
ContextMenu* make(const std::vector<ShelfMenuEntry>& entries, QWidget* anchor = nullptr,
                  std::function<bool()> applies = {});

}  // namespace ShelfMenuView
