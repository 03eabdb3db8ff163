#pragma once

// Event monitors for tests: records what is installed and delivers events by
// hand, globally or locally, the way the platform would.

#include "Platform/EventMonitorBackend.h"

#include <map>

class FakeEventMonitorBackend final : public EventMonitorBackend {
public:
    std::optional<Token> addGlobalMonitor(EventMonitorMask mask, GlobalHandler handler) override;
    std::optional<Token> addLocalMonitor(EventMonitorMask mask, LocalHandler handler) override;
    void removeMonitor(Token token) override;

    // The next installs answer no token (as a platform that refuses).
    void setRefusing(bool refusing) { refusing_ = refusing; }

    std::size_t globalCount() const { return global_.size(); }
    std::size_t localCount() const { return local_.size(); }
    int removeCalls() const { return removeCalls_; }

    // Calls every global monitor whose mask has the event's type.
    void sendGlobal(const EventMonitorEvent& event);
    // Passes the event through every matching local monitor in install order;
    // answers what reaches the window, or no value when a monitor swallowed it.
    std::optional<EventMonitorEvent> sendLocal(const EventMonitorEvent& event);

private:
    std::map<Token, std::pair<EventMonitorMask, GlobalHandler>> global_;
    std::map<Token, std::pair<EventMonitorMask, LocalHandler>> local_;
    Token next_ = 1;
    bool refusing_ = false;
    int removeCalls_ = 0;
};
