#pragma once

// The context menu of shelf tiles, as a list of entries the view layer turns
// into a real menu: opening, revealing in the file manager, the preview,
// copying, sharing, the file actions (grouped into submenus by their group
// name, each group at the position of its first action), saving a text as a
// file, sending to pinned folders, ungrouping, removing and clearing.
//
// Everything an entry needs is captured when the menu is built: the targets
// and the existing files behind them, so a later change of the shelf does not
// change what a chosen entry works on. Main thread only.

#include "IslandCore/Shelf/ShelfItem.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class Pasteboard;
class ShareTargets;
class ShelfService;
class Workspace;

struct ShelfMenuEntry {
    enum class Kind { command, separator, submenu };
    Kind kind = Kind::command;
    std::string title;
    std::string symbol;
    std::function<void()> run;  // commands
    std::vector<ShelfMenuEntry> children;  // submenus
    // An application's own icon (its desktop entry's Icon=: a theme name or
    // a path), shown in place of `symbol`: the applications to share with.
    std::string applicationIcon;

    static ShelfMenuEntry separator() { return {Kind::separator, {}, {}, {}, {}, {}}; }
};

namespace ShelfMenu {

struct Context {
    ShelfService& service;
    Pasteboard& pasteboard;
    Workspace& workspace;
    ShareTargets& share;
    // Shows the files in the preview window.
    std::function<void(const std::vector<std::filesystem::path>&)> preview;
};

std::vector<ShelfMenuEntry> make(const std::vector<ShelfItem>& targets, const Context& context);

}  // namespace ShelfMenu
