#pragma once

// Turns the shelf menu's entries into a QMenu: commands with their symbols,
// separators and submenus. The menu owns copies of the entries' work.

#include "Services/Shelf/ShelfMenu.h"

class QMenu;
class QWidget;

namespace ShelfMenuView {

QMenu* make(const std::vector<ShelfMenuEntry>& entries, QWidget* parent = nullptr);

}  // namespace ShelfMenuView
