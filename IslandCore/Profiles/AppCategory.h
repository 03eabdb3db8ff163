#pragma once

// The coarse kind of the frontmost application, stored by its raw name.

#include "IslandCore/Foundation/EnumNames.h"

enum class AppCategory { meetings, ides, browsers, media, other };

inline constexpr EnumNames<AppCategory, 5> kAppCategoryNames{{{
    {AppCategory::meetings, "meetings"},
    {AppCategory::ides, "ides"},
    {AppCategory::browsers, "browsers"},
    {AppCategory::media, "media"},
    {AppCategory::other, "other"},
}}};
