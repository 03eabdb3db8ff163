#include "IslandCore/AIUsage/ClaudeSessionTracker.h"

#include <algorithm>
#include <type_traits>

std::vector<ClaudeChange> ClaudeSessionTracker::apply(const ClaudeEvent& event, const std::string& session) {
    return std::visit(
        [&](const auto& e) -> std::vector<ClaudeChange> {
            using E = std::decay_t<decltype(e)>;
            const auto found = working_.find(session);
            if constexpr (std::is_same_v<E, ClaudeEvent::Prompt>) {
                const bool existed = found != working_.end();
                Working next{existed ? found->second.since : e.at, e.at, e.project};
                working_[session] = std::move(next);
                if (existed) return {};
                return {ClaudeChange{ClaudeChange::Started{session}}};
            } else if constexpr (std::is_same_v<E, ClaudeEvent::Activity>) {
                if (found != working_.end()) found->second.lastActivity = std::max(found->second.lastActivity, e.at);
                return {};
            } else if constexpr (std::is_same_v<E, ClaudeEvent::TurnEnded>) {
                if (found == working_.end()) return {};
                const Working was = found->second;
                working_.erase(found);
                const double duration = e.durationMs ? *e.durationMs / 1000.0 : e.at.secondsSince(was.since);
                return {ClaudeChange{ClaudeChange::Finished{session, e.project ? e.project : was.project, duration,
                                                            duration >= minimumAlertDuration_}}};
            } else {
                if (found == working_.end()) return {};
                working_.erase(found);
                return {ClaudeChange{ClaudeChange::Stopped{session}}};
            }
        },
        event.value);
}

std::vector<ClaudeChange> ClaudeSessionTracker::expire(Date now) {
    std::vector<ClaudeChange> changes;
    for (auto it = working_.begin(); it != working_.end();) {
        if (now.secondsSince(it->second.lastActivity) > staleAfter_) {
            changes.push_back({ClaudeChange::Stopped{it->first}});
            it = working_.erase(it);
        } else {
            ++it;
        }
    }
    return changes;
}

std::optional<ClaudeSessionTracker::Headline> ClaudeSessionTracker::headline() const {
    if (working_.empty()) return std::nullopt;
    auto earliest = working_.begin();
    for (auto it = working_.begin(); it != working_.end(); ++it)
        if (it->second.since < earliest->second.since) earliest = it;
    return Headline{earliest->second.since, earliest->second.project, static_cast<int64_t>(working_.size())};
}
