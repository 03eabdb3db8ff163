#include "Platform/EventMonitorBackend.h"

namespace {

class NoEventMonitors final : public EventMonitorBackend {
public:
    std::optional<Token> addGlobalMonitor(EventMonitorMask, GlobalHandler) override { return std::nullopt; }
    std::optional<Token> addLocalMonitor(EventMonitorMask, LocalHandler) override { return std::nullopt; }
    void removeMonitor(Token) override {}
};

}  // namespace

EventMonitorBackend& EventMonitorBackend::unavailable() {
    static NoEventMonitors none;
    return none;
}
