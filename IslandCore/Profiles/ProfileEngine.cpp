#include "IslandCore/Profiles/ProfileEngine.h"

#include "IslandCore/Profiles/ProfileSupport.h"

ProfileEngine::ProfileEngine(double hold) : holdTime(hold) {}

std::optional<ProfileEngine::Winner> ProfileEngine::winner(const std::vector<ProfileRule>& rules,
                                                           const ContextSnapshot& context, const Calendar& calendar) {
    std::optional<Winner> best;
    for (const ProfileRule& rule : rules) {
        std::vector<ProfileCondition> reasons = rule.matchedConditions(context, calendar);
        if (reasons.empty()) continue;
        // Strictly higher only: the earlier rule wins among equals.
        if (!best || rule.priority > best->rule.priority) best = Winner{rule, std::move(reasons)};
    }
    return best;
}

bool ProfileEngine::evaluate(const std::vector<ProfileRule>& rules, const ContextSnapshot& context, bool paused,
                             const Calendar& calendar) {
    if (paused) {
        pending_.reset();
        return false;
    }
    std::optional<Winner> won = winner(rules, context, calendar);
    const std::optional<std::string> w = won ? std::optional<std::string>(won->rule.id) : std::nullopt;
    const std::string target = won ? won->rule.profileID : ProfileSupport::defaultProfileID;
    std::vector<ProfileCondition> reasons = won ? won->reasons : std::vector<ProfileCondition>{};

    if (override_) {
        if (override_->winnerAtTime == w) return false;
        override_.reset();
    }
    if (target == active_.profileID && w == active_.ruleID) {
        pending_.reset();
        active_.reasons = std::move(reasons);
        return false;
    }
    if (!pending_ || pending_->ruleID != w) {
        pending_ = Pending{w, context.now};
        if (holdTime > 0) return false;
    }
    if (context.now.secondsSince(pending_->since) >= holdTime) {
        pending_.reset();
        const bool changed = target != active_.profileID;
        active_ = Decision{target, w, false, std::move(reasons)};
        return changed;
    }
    return false;
}

void ProfileEngine::setManual(const std::string& profileID, const std::vector<ProfileRule>& rules,
                              const ContextSnapshot& context, const Calendar& calendar) {
    std::optional<Winner> won = winner(rules, context, calendar);
    override_ = Override{profileID, won ? std::optional<std::string>(won->rule.id) : std::nullopt};
    pending_.reset();
    active_ = Decision{profileID, std::nullopt, true, {}};
}

std::optional<Date> ProfileEngine::pendingDeadline() const {
    if (!pending_) return std::nullopt;
    return pending_->since.adding(holdTime);
}

bool operator==(const ProfileEngine& a, const ProfileEngine& b) {
    const auto pendingRule = [](const ProfileEngine& e) { return e.pending_ ? e.pending_->ruleID : std::nullopt; };
    const auto overrideProfile = [](const ProfileEngine& e) {
        return e.override_ ? std::optional<std::string>(e.override_->profileID) : std::nullopt;
    };
    return a.holdTime == b.holdTime && a.active_ == b.active_ && pendingRule(a) == pendingRule(b) &&
           overrideProfile(a) == overrideProfile(b);
}
