#pragma once

// The one way to show something in the idle island: posters post live
// activities (a pair of wings each) with a priority and an optional
// auto-dismiss time, post again under the same id to update, and end them by
// id. The centre keeps every posted activity, orders the visible ones (the
// ones the active profile does not suppress) in a LiveActivityQueue, and
// publishes which one is current, how many are queued, the position of the
// current one and the sections that have a running activity. Timed
// activities go away by themselves; the user steps through the queue with
// cycle(). Main thread only; time comes from the main queue.
//
//   activities.post(activity, ActivityPriority::alert, 3.0);
//   activities.end("timer");
//
// Published values are announced before they are stored: subscribers that
// read the centre itself subscribe through receiveOnMain().

#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Island/ActivityPriority.h"
#include "IslandCore/Island/LiveActivityQueue.h"
#include "Platform/MainQueue.h"
#include "Platform/Published.h"
#include "Platform/WorkItem.h"
#include "Services/Island/LiveActivity.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class LiveActivityCenter {
public:
    // `queue` gives the time and runs the expiry checks.
    explicit LiveActivityCenter(MainQueue& queue);
    ~LiveActivityCenter();
    LiveActivityCenter(const LiveActivityCenter&) = delete;
    LiveActivityCenter& operator=(const LiveActivityCenter&) = delete;

    // Shows or updates an activity. `autoDismiss` is the delay in seconds
    // after which it goes away by itself (0 or less: at the next check, about
    // 0.01 s later); none keeps it until it is ended. An activity that
    // `isSuppressed` hides is kept, with its dismissal deadline counted from
    // now, and shown when the suppression is lifted.
    void post(LiveActivityRef activity, int64_t priority, std::optional<double> autoDismiss = std::nullopt);
    void post(LiveActivity activity, int64_t priority, std::optional<double> autoDismiss = std::nullopt);

    // Removes the activity; an id the centre does not hold changes nothing.
    void end(const std::string& id);

    // Makes the activity `step` places further along the queue current,
    // wrapping around, and keeps it as the user's choice. Needs two or more.
    void cycle(int64_t step);

    // The active profile's test; an empty function suppresses nothing. After
    // replacing it, call refreshSuppression().
    std::function<bool(const std::string& id)> isSuppressed;

    // Applies `isSuppressed` to every held activity, in the order they were
    // first posted: suppressed ones leave the queue, the others are queued
    // again with their stored priority and what is left of their dismissal
    // deadline. One whose deadline passed while it was hidden is forgotten.
    void refreshSuppression();

    // Every posted activity that was neither ended nor expired, suppressed
    // ones included; always the latest post of each id.
    const std::map<std::string, LiveActivityRef>& activities() const { return activities_; }
    // The activity held under `id`, or null.
    LiveActivityRef activity(const std::string& id) const;

    // The activity whose wings are showing. It is replaced only when the
    // current id or the wing width changes, so re-posting the shown activity
    // notifies nobody; read activity(id) for its latest post.
    const Published<LiveActivityRef>& current() const { return current_; }
    // Number of queued (visible) activities.
    const Published<int64_t>& count() const { return count_; }
    // Position of the current activity in the queue; 0 when nothing is queued.
    const Published<int64_t>& currentIndex() const { return currentIndex_; }
    // Sections that have a queued activity, in queue order, without repeats.
    const Published<std::vector<std::string>>& runningSections() const { return runningSections_; }

    // The visible activities in display order.
    const LiveActivityQueue& queue() const { return queue_; }

private:
    struct Posting {
        int64_t priority = ActivityPriority::ambient;
        // When a timed activity goes away, counted from its latest post.
        std::optional<Date> deadline;
        // Order of the first post of this id.
        uint64_t sequence = 0;
    };

    bool suppressed(const std::string& id) const;
    bool isQueued(const std::string& id) const;
    void forget(const std::string& id);
    void publish();
    void scheduleExpiry();
    void expire();

    MainQueue& mainQueue_;
    LiveActivityQueue queue_;
    std::map<std::string, LiveActivityRef> activities_;
    std::map<std::string, Posting> postings_;
    uint64_t nextSequence_ = 0;
    WorkItem expiryWork_;

    Published<LiveActivityRef> current_;
    Published<int64_t> count_{0};
    Published<int64_t> currentIndex_{0};
    Published<std::vector<std::string>> runningSections_;
};
