#pragma once

// The drag of shelf tiles that is running, if any: which items it carries,
// and whether one of our own destination chips took the drop (the chip then
// removes the items itself once its copy has finished). A drag runs its own
// event loop, so at most one is running. Main thread only.

#include "IslandCore/Foundation/UUID.h"

#include <optional>
#include <set>

namespace ShelfTileDrag {

// Marks a tile drag as running for its lifetime.
class Session {
public:
    explicit Session(std::set<UUID> ids);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool claimed() const { return claimed_; }

private:
    friend std::optional<std::set<UUID>> claim();
    std::set<UUID> ids_;
    bool claimed_ = false;
    Session* previous_;
};

// The running drag's items, taken over by a destination chip that accepted
// the drop; none when no tile drag is running.
std::optional<std::set<UUID>> claim();

}  // namespace ShelfTileDrag
