#include "Services/Timers/TimerModule.h"

#include "Services/Timers/TimerService.h"

void TimerModule::setActive(bool active) {
    if (auto* service = TimerService::installed()) service->setActive(active);
}
