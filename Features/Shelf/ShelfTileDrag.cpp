#include "Features/Shelf/ShelfTileDrag.h"

namespace ShelfTileDrag {

namespace {
Session* current = nullptr;
}

Session::Session(std::set<UUID> ids) : ids_(std::move(ids)), previous_(current) { current = this; }

Session::~Session() { current = previous_; }

std::optional<std::set<UUID>> claim() {
    if (!current) return std::nullopt;
    current->claimed_ = true;
    return current->ids_;
}

}  // namespace ShelfTileDrag
