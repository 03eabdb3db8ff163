#pragma once

// Opens the settings window. The window is a view: the view layer installs
// the presenter at start-up, and services (the island, the tray menu) ask
// through this object. Until the settings window exists, showing it logs
// that it is not available. Main thread only.
//
//   SettingsWindowController::shared().show();                         // current page
//   SettingsWindowController::shared().show(SettingsWindowController::kProfilesPage);

#include <functional>
#include <optional>
#include <string>

class SettingsWindowController {
public:
    // The page ids the window knows; none keeps the page on show.
    static constexpr const char* kProfilesPage = "profiles";

    static SettingsWindowController& shared();

    // Builds the window on first use, brings it to the front and focuses it.
    void show(std::optional<std::string> page = std::nullopt);

    std::function<void(const std::optional<std::string>& page)> presenter;
};
