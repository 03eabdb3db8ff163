#include "Services/Shell/UpdateService.h"

#include "Platform/Log.h"
#include "Services/Shell/AppResources.h"

void UpdateService::Controller::startUpdater() {
    if (started_) return;
    started_ = true;
    Log::app().info("Updates come from the system's package manager; no update checks are scheduled");
}

void UpdateService::Controller::checkForUpdates() {
    const std::string title = AppResources::localized("Check for Updates");
    const std::string text = AppResources::localized(kPackageManagerNotice);
    if (service_.presenter)
        service_.presenter(title, text);
    else
        Log::app().info("%{public}s", text);
}
