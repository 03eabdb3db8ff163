#pragma once

#include "IslandCore/Foundation/EnumNames.h"

#include <optional>
#include <string_view>

// What an island event changed, for the caller to animate and log.
// `depart` is never produced by the state machine; callers treat it like `replace`.
enum class IslandTransition { none, reveal, dismiss, depart, replace };

inline constexpr EnumNames<IslandTransition, 5> kIslandTransitionNames{{{{IslandTransition::none, "none"},
                                                                         {IslandTransition::reveal, "reveal"},
                                                                         {IslandTransition::dismiss, "dismiss"},
                                                                         {IslandTransition::depart, "depart"},
                                                                         {IslandTransition::replace, "replace"}}}};

constexpr std::string_view toString(IslandTransition value) { return kIslandTransitionNames.toString(value); }
constexpr std::optional<IslandTransition> islandTransitionFromString(std::string_view raw) {
    return kIslandTransitionNames.fromString(raw);
}
