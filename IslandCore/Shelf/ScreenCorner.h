#pragma once

#include "IslandCore/Foundation/EnumNames.h"

#include <optional>
#include <string_view>

enum class ScreenCorner { off, bottomLeft, topLeft, bottomRight, topRight };

inline constexpr EnumNames<ScreenCorner, 5> kScreenCornerNames{{{{ScreenCorner::off, "off"},
                                                                 {ScreenCorner::bottomLeft, "bottomLeft"},
                                                                 {ScreenCorner::topLeft, "topLeft"},
                                                                 {ScreenCorner::bottomRight, "bottomRight"},
                                                                 {ScreenCorner::topRight, "topRight"}}}};

constexpr std::string_view toString(ScreenCorner value) { return kScreenCornerNames.toString(value); }
constexpr std::optional<ScreenCorner> screenCornerFromString(std::string_view raw) {
    return kScreenCornerNames.fromString(raw);
}
