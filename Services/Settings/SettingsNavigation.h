#pragma once

// The settings window's page selection, kept by SettingsWindowController for
// as long as the application runs, so that closing and reopening the window
// comes back to the page last shown. The sidebar writes it when the user
// picks a row (the user cannot empty it; no value only when code clears it);
// SettingsWindowController::show writes it when a caller asks for a page.
// Main thread only.

#include "IslandCore/Settings/SettingsPage.h"
#include "Platform/Published.h"

#include <optional>

class SettingsNavigation {
public:
    SettingsNavigation() = default;
    SettingsNavigation(const SettingsNavigation&) = delete;
    SettingsNavigation& operator=(const SettingsNavigation&) = delete;

    Published<std::optional<SettingsPage>> page{SettingsPage::general};
};
