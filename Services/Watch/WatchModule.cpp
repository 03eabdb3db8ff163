#include "Services/Watch/WatchModule.h"

#include "Services/Watch/WatchService.h"

void WatchModule::setActive(bool active) {
    if (auto* service = WatchService::installed()) service->setActive(active);
}
