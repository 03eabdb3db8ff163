#include "Services/Watch/WatchModule.h"

#include "Services/Watch/WatchService.h"

void WatchModule::setActive(bool active) {
    if (service_) service_->setActive(active);
}
