#pragma once

// The coarse kind of the frontmost application, stored by its raw name.

#include "IslandCore/Foundation/EnumNames.h"

#include <string_view>

enum class AppCategory { meetings, ides, browsers, media, other };

inline constexpr EnumNames<AppCategory, 5> kAppCategoryNames{{{
    {AppCategory::meetings, "meetings"},
    {AppCategory::ides, "ides"},
    {AppCategory::browsers, "browsers"},
    {AppCategory::media, "media"},
    {AppCategory::other, "other"},
}}};

// How people name a kind: "IDEs", "Meetings", "Browsers", "Media", "Other"
// (menus and lists), and one application of it: "IDE", "meeting app",
// "browser", "media app", "other app" (in sentences).
constexpr std::string_view appCategoryTitle(AppCategory category) {
    switch (category) {
    case AppCategory::meetings: return "Meetings";
    case AppCategory::ides: return "IDEs";
    case AppCategory::browsers: return "Browsers";
    case AppCategory::media: return "Media";
    case AppCategory::other: return "Other";
    }
    return {};
}

constexpr std::string_view appCategoryMember(AppCategory category) {
    switch (category) {
    case AppCategory::meetings: return "meeting app";
    case AppCategory::ides: return "IDE";
    case AppCategory::browsers: return "browser";
    case AppCategory::media: return "media app";
    case AppCategory::other: return "other app";
    }
    return {};
}
