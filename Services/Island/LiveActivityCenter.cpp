#include "Services/Island/LiveActivityCenter.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The expiry check runs this long after the earliest deadline, so the
// deadline is surely past when it looks.
constexpr double kExpiryGrace = 0.01;

}  // namespace

LiveActivityCenter::LiveActivityCenter(MainQueue& queue) : mainQueue_(queue) {}

LiveActivityCenter::~LiveActivityCenter() { expiryWork_.cancel(); }

LiveActivityRef LiveActivityCenter::activity(const std::string& id) const {
    const auto it = activities_.find(id);
    return it == activities_.end() ? nullptr : it->second;
}

bool LiveActivityCenter::suppressed(const std::string& id) const { return isSuppressed && isSuppressed(id); }

bool LiveActivityCenter::isQueued(const std::string& id) const {
    return std::ranges::any_of(queue_.entries(), [&](const LiveActivityQueue::Entry& e) { return e.id == id; });
}

void LiveActivityCenter::post(LiveActivity activity, int64_t priority, std::optional<double> autoDismiss) {
    post(std::make_shared<const LiveActivity>(std::move(activity)), priority, autoDismiss);
}

void LiveActivityCenter::post(LiveActivityRef activity, int64_t priority, std::optional<double> autoDismiss) {
    if (!activity) return;
    const std::string id = activity->id;
    const Date now = mainQueue_.now();

    auto [it, isNew] = postings_.try_emplace(id);
    Posting& posting = it->second;
    if (isNew) posting.sequence = nextSequence_++;
    posting.priority = priority;
    posting.deadline = autoDismiss ? std::optional<Date>(now.adding(*autoDismiss)) : std::nullopt;
    activities_[id] = std::move(activity);

    if (suppressed(id))
        queue_.remove(id);
    else
        queue_.upsert(id, priority, now, autoDismiss);
    publish();
}

void LiveActivityCenter::forget(const std::string& id) {
    activities_.erase(id);
    postings_.erase(id);
}

void LiveActivityCenter::end(const std::string& id) {
    if (!activities_.contains(id)) return;
    forget(id);
    queue_.remove(id);
    publish();
}

void LiveActivityCenter::cycle(int64_t step) {
    queue_.cycle(step);
    publish();
}

void LiveActivityCenter::refreshSuppression() {
    const Date now = mainQueue_.now();

    std::vector<std::pair<uint64_t, std::string>> byFirstPost;
    for (const auto& [id, posting] : postings_) byFirstPost.emplace_back(posting.sequence, id);
    std::ranges::sort(byFirstPost);

    for (const auto& [sequence, id] : byFirstPost) {
        if (suppressed(id)) {
            queue_.remove(id);
            continue;
        }
        if (isQueued(id)) continue;
        const Posting& posting = postings_.at(id);
        std::optional<double> remaining;
        if (posting.deadline) {
            remaining = posting.deadline->secondsSince(now);
            if (*remaining <= 0) {
                forget(id);
                continue;
            }
        }
        queue_.upsert(id, posting.priority, now, remaining);
    }
    publish();
}

void LiveActivityCenter::publish() {
    const std::optional<std::string>& currentID = queue_.currentID();
    const LiveActivityRef candidate = currentID ? activity(*currentID) : nullptr;
    const LiveActivityRef& shown = current_.value();
    const auto idOf = [](const LiveActivityRef& a) { return a ? std::optional<std::string>(a->id) : std::nullopt; };
    const auto widthOf = [](const LiveActivityRef& a) { return a ? a->wingWidth : 0.0; };
    if (idOf(candidate) != idOf(shown) || widthOf(candidate) != widthOf(shown)) current_.set(candidate);

    if (count_.value() != queue_.count()) count_.set(queue_.count());

    const int64_t index = queue_.currentIndex().value_or(0);
    if (currentIndex_.value() != index) currentIndex_.set(index);

    std::vector<std::string> sections;
    for (const LiveActivityQueue::Entry& entry : queue_.entries()) {
        const LiveActivityRef held = activity(entry.id);
        if (!held || !held->sectionID) continue;
        if (std::ranges::find(sections, *held->sectionID) == sections.end()) sections.push_back(*held->sectionID);
    }
    if (runningSections_.value() != sections) runningSections_.set(std::move(sections));

    scheduleExpiry();
}

void LiveActivityCenter::scheduleExpiry() {
    expiryWork_.cancel();
    expiryWork_ = WorkItem();
    const std::optional<Date> next = queue_.nextExpiry();
    if (!next) return;
    const double delay = std::max(0.0, next->secondsSince(mainQueue_.now())) + kExpiryGrace;
    // The destructor cancels this item, so it never runs on a destroyed centre.
    expiryWork_ = mainQueue_.postAfter(delay, [this] { expire(); });
}

void LiveActivityCenter::expire() {
    for (const std::string& id : queue_.expire(mainQueue_.now())) forget(id);
    publish();
}
