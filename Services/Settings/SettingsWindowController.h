#pragma once

// The one entry to the settings window. The window is a view: the view layer
// installs the presenter (Features/Settings/SettingsWindowPresenter), and
// services (the island, the tray menu) ask through this object, which App/
// makes and hands them. show() first selects the page asked for in the
// navigation this object keeps, so a window that is already open switches at
// once, then has the presenter build the window on first use and bring it to
// the front. Without a presenter it only logs. Main thread only.
//
//   settingsWindow.show();                         // the page last shown
//   settingsWindow.show(SettingsPage::profiles);

#include "IslandCore/Settings/SettingsPage.h"
#include "Services/Settings/SettingsNavigation.h"

#include <functional>
#include <optional>
#include <string>

class SettingsWindowController {
public:
    // The page id the island's profile menu opens.
    static constexpr const char* kProfilesPage = "profiles";

    SettingsWindowController() = default;
    SettingsWindowController(const SettingsWindowController&) = delete;
    SettingsWindowController& operator=(const SettingsWindowController&) = delete;

    void show(std::optional<SettingsPage> page = std::nullopt);
    // A page named by its id; an id that names no page keeps the selection.
    void show(const std::string& pageID);

    // The window's page selection, kept while this object lives.
    SettingsNavigation& navigation() { return navigation_; }

    // Builds the window when needed, brings it to the front and focuses it.
    // Gets the page asked for (already selected), for callers that record it.
    std::function<void(const std::optional<std::string>& page)> presenter;

private:
    SettingsNavigation navigation_;
};
