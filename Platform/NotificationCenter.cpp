#include "Platform/NotificationCenter.h"

NotificationCenter::NotificationCenter() : observers_(std::make_shared<SubscriberList<Notification>>()) {}

Cancellable NotificationCenter::addObserver(std::string name, Handler handler) {
    return observers_->add([name = std::move(name), handler = std::move(handler)](const Notification& n) {
        if (name.empty() || n.name == name) handler(n);
    });
}

Cancellable NotificationCenter::addObserver(std::string name, MainQueue& queue, Handler handler) {
    return publisher(std::move(name)).receiveOn(queue).sink(std::move(handler));
}

void NotificationCenter::post(const Notification& notification) { observers_->send(notification); }

void NotificationCenter::post(std::string name, nlohmann::json object, nlohmann::json userInfo) {
    post(Notification{std::move(name), std::move(object), std::move(userInfo)});
}

Publisher<Notification> NotificationCenter::publisher(std::string name) {
    auto list = observers_;
    return Publisher<Notification>([list, name](Publisher<Notification>::Subscriber subscriber) {
        return list->add([name, subscriber](const Notification& n) {
            if (name.empty() || n.name == name) subscriber(n);
        });
    });
}
