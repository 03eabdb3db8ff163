#include "Services/Shell/EventMonitors.h"

EventMonitors::EventMonitors(EventMonitorBackend& backend) : backend_(backend) {}

EventMonitors::~EventMonitors() { removeAll(); }

void EventMonitors::addGlobal(EventMonitorMask mask, EventMonitorBackend::GlobalHandler handler) {
    if (auto token = backend_.addGlobalMonitor(mask, std::move(handler))) tokens_.push_back(*token);
}

void EventMonitors::addLocal(EventMonitorMask mask, EventMonitorBackend::LocalHandler handler) {
    if (auto token = backend_.addLocalMonitor(mask, std::move(handler))) tokens_.push_back(*token);
}

void EventMonitors::removeAll() {
    for (auto token : tokens_) backend_.removeMonitor(token);
    tokens_.clear();
}
