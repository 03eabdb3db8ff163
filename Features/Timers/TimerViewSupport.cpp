#include "Features/Timers/TimerViewSupport.h"

namespace TimerViewSupport {

Observer::Observer(TimerService& service, std::function<void()> changed)
    : service_(service), state_(service.state().value()), message_(service.finishedMessage().value()) {
    stateSubscription_ = service.state().publisher().dropFirst().sink([this, changed](const TimerState& state) {
        state_ = state;
        if (changed) changed();
    });
    messageSubscription_ =
        service.finishedMessage().publisher().dropFirst().sink([this, changed](const std::optional<std::string>& m) {
            message_ = m;
            if (changed) changed();
        });
}

Date now(const TimerService& service) { return service.now(); }

}  // namespace TimerViewSupport
