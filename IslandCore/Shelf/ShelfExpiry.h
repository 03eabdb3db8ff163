#pragma once

#include "IslandCore/Foundation/EnumNames.h"

#include <optional>
#include <string_view>

enum class ShelfExpiry { off, oneHour, oneDay, oneWeek };

inline constexpr EnumNames<ShelfExpiry, 4> kShelfExpiryNames{{{{ShelfExpiry::off, "off"}, {ShelfExpiry::oneHour, "oneHour"}, {ShelfExpiry::oneDay, "oneDay"}, {ShelfExpiry::oneWeek, "oneWeek"}}}};

constexpr std::string_view toString(ShelfExpiry value) { return kShelfExpiryNames.toString(value); }
constexpr std::optional<ShelfExpiry> shelfExpiryFromString(std::string_view raw) { return kShelfExpiryNames.fromString(raw); }
