#pragma once

// The process-wide notification centre of the framework. Observers are kept
// for the life of the process; a posted notification reaches them on the
// queue given at registration, and nowhere before a registration.

#include "nowplaying-adapter/common/MediaRemoteABI.h"

#include <mutex>
#include <string>
#include <vector>

class NotificationCenter {
public:
    void addObserver(const char* name, KorvidMRObserver observer, void* context);
    void setDeliveryQueue(KorvidMRQueue* queue);
    void post(const std::string& name);

private:
    struct Observer {
        std::string name;
        KorvidMRObserver observer;
        void* context;
    };

    std::mutex mutex_;
    std::vector<Observer> observers_;
    KorvidMRQueue* queue_ = nullptr;
};
