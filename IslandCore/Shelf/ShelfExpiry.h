#pragma once

#include "IslandCore/Foundation/EnumNames.h"

#include <optional>
#include <string_view>

enum class ShelfExpiry { off, oneHour, oneDay, oneWeek };

inline constexpr EnumNames<ShelfExpiry, 4> kShelfExpiryNames{{{{ShelfExpiry::off, "off"},
                                                               {ShelfExpiry::oneHour, "oneHour"},
                                                               {ShelfExpiry::oneDay, "oneDay"},
                                                               {ShelfExpiry::oneWeek, "oneWeek"}}}};

constexpr std::string_view toString(ShelfExpiry value) { return kShelfExpiryNames.toString(value); }
constexpr std::optional<ShelfExpiry> shelfExpiryFromString(std::string_view raw) {
    return kShelfExpiryNames.fromString(raw);
}

// How old an item may become before it expires, in seconds; none for `off`.
constexpr std::optional<double> interval(ShelfExpiry value) {
    switch (value) {
    case ShelfExpiry::off: return std::nullopt;
    case ShelfExpiry::oneHour: return 3600.0;
    case ShelfExpiry::oneDay: return 86400.0;
    case ShelfExpiry::oneWeek: return 604800.0;
    }
    return std::nullopt;
}
