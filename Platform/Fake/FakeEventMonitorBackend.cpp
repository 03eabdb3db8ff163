#include "Platform/Fake/FakeEventMonitorBackend.h"

std::optional<EventMonitorBackend::Token> FakeEventMonitorBackend::addGlobalMonitor(EventMonitorMask mask,
                                                                                    GlobalHandler handler) {
    if (refusing_) return std::nullopt;
    const Token token = next_++;
    global_.emplace(token, std::make_pair(mask, std::move(handler)));
    return token;
}

std::optional<EventMonitorBackend::Token> FakeEventMonitorBackend::addLocalMonitor(EventMonitorMask mask,
                                                                                   LocalHandler handler) {
    if (refusing_) return std::nullopt;
    const Token token = next_++;
    local_.emplace(token, std::make_pair(mask, std::move(handler)));
    return token;
}

void FakeEventMonitorBackend::removeMonitor(Token token) {
    ++removeCalls_;
    global_.erase(token);
    local_.erase(token);
}

void FakeEventMonitorBackend::sendGlobal(const EventMonitorEvent& event) {
    auto copy = global_;  // a handler may add or remove monitors
    for (auto& [token, entry] : copy)
        if (entry.first.contains(event.type)) entry.second(event);
}

std::optional<EventMonitorEvent> FakeEventMonitorBackend::sendLocal(const EventMonitorEvent& event) {
    auto copy = local_;
    std::optional<EventMonitorEvent> current = event;
    for (auto& [token, entry] : copy) {
        if (!entry.first.contains(current->type)) continue;
        current = entry.second(*current);
        if (!current) return std::nullopt;
    }
    return current;
}
