#include "Services/Clipboard/ClipboardModule.h"

#include "Services/Clipboard/ClipboardService.h"

void ClipboardModule::setActive(bool active) {
    if (!service_) return;
    if (active)
        service_->start();
    else
        service_->stop();
}
