#include "Services/Island/IslandSpace.h"

#include "Platform/Log.h"

IslandSpace& IslandSpace::shared() {
    static IslandSpace* space = new IslandSpace();  // kept for the process
    return *space;
}

IslandSpace::IslandSpace() { Log::island().info("island space: unavailable, using the normal window behaviour"); }

void IslandSpace::add(std::uint64_t) {}
