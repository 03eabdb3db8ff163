#include "Platform/Linux/X11ServerLoss.h"

#include "Platform/Log.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex gObserverMutex;
std::function<void()> gObserver;
std::atomic<bool> gReported{false};

}  // namespace

namespace X11ServerLoss {

void setObserver(std::function<void()> observer) {
    std::lock_guard lock(gObserverMutex);
    gObserver = std::move(observer);
}

void report(std::string_view display) {
    if (gReported.exchange(true)) return;
    Log::app().error("Lost the connection to the X server %{public}s", display);
    std::function<void()> observer;
    {
        std::lock_guard lock(gObserverMutex);
        observer = gObserver;
    }
    if (observer) observer();
}

}  // namespace X11ServerLoss
