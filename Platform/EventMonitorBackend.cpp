#include "Platform/EventMonitorBackend.h"

#include <atomic>

namespace {

class NoEventMonitors final : public EventMonitorBackend {
public:
    std::optional<Token> addGlobalMonitor(EventMonitorMask, GlobalHandler) override { return std::nullopt; }
    std::optional<Token> addLocalMonitor(EventMonitorMask, LocalHandler) override { return std::nullopt; }
    void removeMonitor(Token) override {}
};

std::atomic<EventMonitorBackend*> gShared{nullptr};

}  // namespace

EventMonitorBackend& EventMonitorBackend::shared() {
    static NoEventMonitors none;
    EventMonitorBackend* backend = gShared.load();
    return backend ? *backend : none;
}

EventMonitorBackend* EventMonitorBackend::setShared(EventMonitorBackend* backend) { return gShared.exchange(backend); }
