#pragma once

// What the timer views share: watching the timer service (the copies its
// announcements carry, since a published value is announced before it is
// stored), a once-a-second timeline, and small label helpers.

#include "Services/Timers/TimerService.h"
#include "UI/LabelSupport.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>

namespace TimerViewSupport {

// Keeps the latest state and message of the service and calls `changed`
// after each announcement (on the main thread).
class Observer {
public:
    Observer(TimerService& service, std::function<void()> changed);
    const TimerState& state() const { return state_; }
    const std::optional<std::string>& message() const { return message_; }
    TimerService& service() const { return service_; }

private:
    TimerService& service_;
    TimerState state_;
    std::optional<std::string> message_;
    Cancellable stateSubscription_;
    Cancellable messageSubscription_;
};

using LabelSupport::localized;
using LabelSupport::makeLabel;
using LabelSupport::text;

// The instant the views draw, from the main queue the service uses.
Date now(const TimerService& service);

}  // namespace TimerViewSupport
