#include "Services/Settings/SettingsWindowController.h"

#include "Platform/Log.h"

void SettingsWindowController::show(std::optional<SettingsPage> page) {
    if (page) navigation_.page.set(*page);
    if (presenter) {
        presenter(page ? std::optional<std::string>(SettingsPageSupport::toString(*page)) : std::nullopt);
        return;
    }
    Log::app().info("Settings window is not available yet");
}

void SettingsWindowController::show(const std::string& pageID) { show(SettingsPageSupport::fromString(pageID)); }
