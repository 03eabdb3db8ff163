#include "Platform/MainQueue.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {
std::atomic<MainQueue*> sharedQueue{nullptr};
}

MainQueue& MainQueue::shared() {
    MainQueue* q = sharedQueue.load();
    if (!q) {
        std::fputs("MainQueue::shared() called before a main queue was installed\n", stderr);
        std::abort();
    }
    return *q;
}

bool MainQueue::hasShared() { return sharedQueue.load() != nullptr; }

MainQueue* MainQueue::setShared(MainQueue* queue) { return sharedQueue.exchange(queue); }
