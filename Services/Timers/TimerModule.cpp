#include "Services/Timers/TimerModule.h"

#include "Services/Timers/TimerService.h"

void TimerModule::setActive(bool active) {
    if (service_) service_->setActive(active);
}
