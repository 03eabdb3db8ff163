#pragma once

// Keeps the island panel visible above fullscreen windows. The window
// system's private spaces that do this elsewhere have no Linux counterpart:
// the space is never created, the first add() logs that, and the panel keeps
// the ordinary always-on-top behaviour of its window (above normal windows,
// on every workspace). App/ makes one and gives it to the island's window
// host. Main thread only.

#include <cstdint>

class IslandSpace {
public:
    IslandSpace() = default;
    IslandSpace(const IslandSpace&) = delete;
    IslandSpace& operator=(const IslandSpace&) = delete;

    // 0: no space.
    std::uint64_t space() const { return 0; }
    // Puts the window into the space; without one, does nothing (the first call logs so).
    void add(std::uint64_t window);

private:
    bool told_ = false;
};
