#pragma once

#include "IslandCore/Foundation/EnumNames.h"

#include <optional>
#include <string_view>

// What the island shows: nothing (a fullscreen application owns the screen),
// the notch-sized shape, the hover peek, or the opened island.
enum class IslandPresentation { hidden, compact, expanded, full };

inline constexpr EnumNames<IslandPresentation, 4> kIslandPresentationNames{{{{IslandPresentation::hidden, "hidden"},
                                                                             {IslandPresentation::compact, "compact"},
                                                                             {IslandPresentation::expanded, "expanded"},
                                                                             {IslandPresentation::full, "full"}}}};

constexpr std::string_view toString(IslandPresentation value) { return kIslandPresentationNames.toString(value); }
constexpr std::optional<IslandPresentation> islandPresentationFromString(std::string_view raw) {
    return kIslandPresentationNames.fromString(raw);
}

// Expanded and full count as open.
constexpr bool isOpen(IslandPresentation p) {
    return p == IslandPresentation::expanded || p == IslandPresentation::full;
}
