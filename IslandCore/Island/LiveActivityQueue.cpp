#include "IslandCore/Island/LiveActivityQueue.h"

#include <algorithm>

std::optional<std::size_t> LiveActivityQueue::indexOf(const std::string& id) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].id == id) return i;
    return std::nullopt;
}

std::optional<LiveActivityQueue::Entry> LiveActivityQueue::current() const {
    if (!currentID_) return std::nullopt;
    const auto index = indexOf(*currentID_);
    if (!index) return std::nullopt;
    return entries_[*index];
}

std::optional<int64_t> LiveActivityQueue::currentIndex() const {
    if (!currentID_) return std::nullopt;
    const auto index = indexOf(*currentID_);
    if (!index) return std::nullopt;
    return static_cast<int64_t>(*index);
}

std::optional<Date> LiveActivityQueue::nextExpiry() const {
    std::optional<Date> earliest;
    for (const Entry& e : entries_)
        if (e.expiresAt && (!earliest || *e.expiresAt < *earliest)) earliest = e.expiresAt;
    return earliest;
}

void LiveActivityQueue::sort() {
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        if (a.priority != b.priority) return a.priority > b.priority;
        return a.updatedAt > b.updatedAt;
    });
}

void LiveActivityQueue::reselect() {
    if (userChoice_ && indexOf(*userChoice_)) {
        currentID_ = userChoice_;
        return;
    }
    userChoice_.reset();
    currentID_ = entries_.empty() ? std::nullopt : std::optional<std::string>(entries_.front().id);
}

void LiveActivityQueue::upsert(const std::string& id, int64_t priority, Date now, std::optional<double> autoDismiss) {
    std::optional<Date> expiresAt;
    if (autoDismiss) expiresAt = now.adding(*autoDismiss);

    if (const auto index = indexOf(id)) {
        Entry& e = entries_[*index];
        e.priority = priority;
        e.updatedAt = now;
        e.expiresAt = expiresAt;
        sort();
    } else {
        const std::optional<Entry> shown = current();
        const bool outranksShown = !shown || shown->priority < priority;
        entries_.push_back({id, priority, now, expiresAt});
        sort();
        if (outranksShown) userChoice_.reset();
    }
    reselect();
}

void LiveActivityQueue::removeEntries(const std::string& id) {
    std::erase_if(entries_, [&](const Entry& e) { return e.id == id; });
    if (userChoice_ == id) userChoice_.reset();
}

void LiveActivityQueue::remove(const std::string& id) {
    removeEntries(id);
    reselect();
}

std::vector<std::string> LiveActivityQueue::expire(Date now) {
    std::vector<std::string> expired;
    for (const Entry& e : entries_)
        if (e.expiresAt && *e.expiresAt <= now) expired.push_back(e.id);
    for (const std::string& id : expired) remove(id);
    return expired;
}

void LiveActivityQueue::cycle(int64_t step) {
    const auto n = static_cast<int64_t>(entries_.size());
    if (n < 2) return;
    const auto i = currentIndex();
    if (!i) return;
    // Reduce the step first so that i + step cannot overflow; the result is
    // the non-negative remainder of (i + step) by n.
    const int64_t moved = ((*i + step % n) % n + n) % n;
    const Entry& target = entries_[static_cast<std::size_t>(moved)];
    currentID_ = target.id;
    userChoice_ = target.id;
}
