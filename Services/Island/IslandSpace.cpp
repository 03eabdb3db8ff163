#include "Services/Island/IslandSpace.h"

#include "Platform/Log.h"

void IslandSpace::add(std::uint64_t) {
    if (told_) return;
    told_ = true;
    Log::island().info("island space: unavailable, using the normal window behaviour");
}
