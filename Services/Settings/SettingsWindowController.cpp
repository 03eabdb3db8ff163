#include "Services/Settings/SettingsWindowController.h"

#include "Platform/Log.h"

SettingsWindowController& SettingsWindowController::shared() {
    static SettingsWindowController* controller = new SettingsWindowController();  // kept for the process
    return *controller;
}

void SettingsWindowController::show(std::optional<std::string> page) {
    if (presenter) {
        presenter(page);
        return;
    }
    Log::app().info("Settings window is not available yet");
}
