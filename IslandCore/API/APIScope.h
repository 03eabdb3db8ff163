#pragma once

// The seven permissions a local API client can be granted, in their fixed
// order (the order GET /v1 lists them). The raw values travel on the wire
// and in api-clients.json; any other text is no scope.

#include "IslandCore/Foundation/EnumNames.h"

#include <string_view>
#include <utility>

enum class APIScope { activities, alerts, island, media, nowPlaying, shelf, events };

inline constexpr EnumNames<APIScope, 7> kAPIScopeNames{{{
    {APIScope::activities, "activities"},
    {APIScope::alerts, "alerts"},
    {APIScope::island, "island"},
    {APIScope::media, "media"},
    {APIScope::nowPlaying, "nowplaying"},
    {APIScope::shelf, "shelf"},
    {APIScope::events, "events"},
}}};

namespace APIScopeSupport {
// The symbol and the English text the consent window shows for a scope.
std::pair<std::string_view, std::string_view> describe(APIScope scope);
}  // namespace APIScopeSupport
