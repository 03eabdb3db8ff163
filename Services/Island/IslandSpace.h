#pragma once

// Keeps the island panel visible above fullscreen windows. The window
// system's private spaces that do this elsewhere have no Linux counterpart:
// the space is never created, the first use logs that, and the panel keeps
// the ordinary always-on-top behaviour of its window (above normal windows,
// on every workspace). Main thread only.

#include <cstdint>

class IslandSpace {
public:
    // Made on first use (the first placement of the panel), kept for the process.
    static IslandSpace& shared();

    // 0: no space.
    std::uint64_t space() const { return 0; }
    // Puts the window into the space; without one, does nothing.
    void add(std::uint64_t window);

private:
    IslandSpace();
};
