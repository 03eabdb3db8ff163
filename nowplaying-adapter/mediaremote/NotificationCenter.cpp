#include "nowplaying-adapter/mediaremote/NotificationCenter.h"

#include "nowplaying-adapter/mediaremote/QueueDelivery.h"

void NotificationCenter::addObserver(const char* name, KorvidMRObserver observer, void* context) {
    if (!name || !observer) return;
    std::lock_guard lock(mutex_);
    observers_.push_back({name, observer, context});
}

void NotificationCenter::setDeliveryQueue(KorvidMRQueue* queue) {
    std::lock_guard lock(mutex_);
    queue_ = queue;
}

void NotificationCenter::post(const std::string& name) {
    KorvidMRQueue* queue;
    {
        std::lock_guard lock(mutex_);
        queue = queue_;
    }
    if (!queue) return;
    QueueDelivery::async(queue, [this, name] {
        std::vector<Observer> matching;
        {
            std::lock_guard lock(mutex_);
            for (const auto& o : observers_)
                if (o.name == name) matching.push_back(o);
        }
        for (const auto& o : matching) o.observer(o.context, name.c_str());
    });
}
