#pragma once

// A pop-up menu as the island controller describes it; the window host
// shows it (a Qt menu in the application, a recording in tests).

#include <functional>
#include <string>
#include <vector>

struct IslandMenuEntry {
    enum class Kind { item, separator };

    Kind kind = Kind::item;
    std::string title;
    // A symbol name, or empty.
    std::string symbol;
    bool checked = false;
    bool enabled = true;
    // Runs when the entry is chosen; empty for an entry without an action.
    std::function<void()> action;

    static IslandMenuEntry separator() { return {Kind::separator, {}, {}, false, false, {}}; }
};

using IslandMenu = std::vector<IslandMenuEntry>;
