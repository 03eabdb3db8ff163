#include "Services/Clipboard/ClipboardModule.h"

#include "Services/Clipboard/ClipboardService.h"

void ClipboardModule::setActive(bool active) {
    auto* service = ClipboardService::installed();
    if (!service) return;
    if (active)
        service->start();
    else
        service->stop();
}
