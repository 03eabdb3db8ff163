#pragma once

// In-process notifications: a name, an optional object and a user-info
// dictionary, posted to every observer of that name (an observer of the
// empty name sees every notification). Observers run on the posting thread,
// or on a main queue when one is given. Removing an observer is cancelling
// (or destroying) the handle addObserver returned. Its owner hands it to the
// observers and posters that share it.
//
//   Cancellable token = center.addObserver(
//       "dev.korvid.onboarding.debug", queue, [this](const Notification& n) { ... });
//   center.post("dev.korvid.onboarding.debug", "skipall");

#include "Platform/Cancellable.h"
#include "Platform/MainQueue.h"
#include "Platform/Publisher.h"
#include "Platform/SubscriberList.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

struct Notification {
    std::string name;
    nlohmann::json object;  // null when none was given
    nlohmann::json userInfo;  // null when none was given
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    NotificationCenter();

    [[nodiscard]] Cancellable addObserver(std::string name, Handler handler);
    [[nodiscard]] Cancellable addObserver(std::string name, MainQueue& queue, Handler handler);

    void post(const Notification& notification);
    void post(std::string name, nlohmann::json object = nullptr, nlohmann::json userInfo = nullptr);

    // The notifications of one name (every one for the empty name).
    Publisher<Notification> publisher(std::string name);

private:
    std::shared_ptr<SubscriberList<Notification>> observers_;
};
