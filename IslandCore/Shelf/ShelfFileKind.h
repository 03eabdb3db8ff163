#pragma once

// The kind of one shelf leaf as far as file actions are concerned. Every
// action lists the kinds it accepts; use counts are stored under the raw
// value followed by ":" and the action id ("image:compress").

#include "IslandCore/Foundation/EnumNames.h"

#include <optional>
#include <string_view>

enum class ShelfFileKind { image, pdf, video, audio, archive, folder, text, link, other };

inline constexpr EnumNames<ShelfFileKind, 9> kShelfFileKindNames{{{{ShelfFileKind::image, "image"},
                                                                   {ShelfFileKind::pdf, "pdf"},
                                                                   {ShelfFileKind::video, "video"},
                                                                   {ShelfFileKind::audio, "audio"},
                                                                   {ShelfFileKind::archive, "archive"},
                                                                   {ShelfFileKind::folder, "folder"},
                                                                   {ShelfFileKind::text, "text"},
                                                                   {ShelfFileKind::link, "link"},
                                                                   {ShelfFileKind::other, "other"}}}};

constexpr std::string_view toString(ShelfFileKind value) { return kShelfFileKindNames.toString(value); }
constexpr std::optional<ShelfFileKind> shelfFileKindFromString(std::string_view raw) {
    return kShelfFileKindNames.fromString(raw);
}
