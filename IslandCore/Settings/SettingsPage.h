#pragma once

// The pages of the settings window, in sidebar order. The raw value of a
// page is its case name; other areas name a page with it when they open the
// window ("profiles").

#include "IslandCore/Foundation/EnumNames.h"

#include <array>
#include <optional>
#include <string_view>

enum class SettingsPage {
    general,
    appearance,
    hover,
    sections,
    profiles,
    music,
    shelf,
    clipboard,
    timer,
    calendar,
    utilities,
    aiUsage,
    shortcuts,
    permissions,
    api,
    advanced,
};

inline constexpr EnumNames<SettingsPage, 16> kSettingsPageNames{{{
    {SettingsPage::general, "general"},
    {SettingsPage::appearance, "appearance"},
    {SettingsPage::hover, "hover"},
    {SettingsPage::sections, "sections"},
    {SettingsPage::profiles, "profiles"},
    {SettingsPage::music, "music"},
    {SettingsPage::shelf, "shelf"},
    {SettingsPage::clipboard, "clipboard"},
    {SettingsPage::timer, "timer"},
    {SettingsPage::calendar, "calendar"},
    {SettingsPage::utilities, "utilities"},
    {SettingsPage::aiUsage, "aiUsage"},
    {SettingsPage::shortcuts, "shortcuts"},
    {SettingsPage::permissions, "permissions"},
    {SettingsPage::api, "api"},
    {SettingsPage::advanced, "advanced"},
}}};

namespace SettingsPageSupport {

constexpr std::string_view toString(SettingsPage page) { return kSettingsPageNames.toString(page); }
constexpr std::optional<SettingsPage> fromString(std::string_view raw) { return kSettingsPageNames.fromString(raw); }
constexpr std::array<SettingsPage, 16> allPages() { return kSettingsPageNames.allCases(); }

// The English title (the localisation key) and the symbol name of a page.
std::string_view title(SettingsPage page);
std::string_view symbol(SettingsPage page);

}  // namespace SettingsPageSupport
