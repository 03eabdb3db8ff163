#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Island/LiveActivityCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

class LiveActivityCenterTests : public ::testing::Test {
protected:
    static LiveActivityRef make(const std::string& id, std::optional<std::string> section = std::nullopt,
                                double wingWidth = 40) {
        auto activity = std::make_shared<LiveActivity>();
        activity->id = id;
        activity->sectionID = std::move(section);
        activity->wingWidth = wingWidth;
        return activity;
    }

    std::optional<std::string> currentID() const {
        const LiveActivityRef& shown = center.current().value();
        return shown ? std::optional<std::string>(shown->id) : std::nullopt;
    }

    std::vector<std::string> order() const {
        std::vector<std::string> ids;
        for (const auto& entry : center.queue().entries()) ids.push_back(entry.id);
        return ids;
    }

    VirtualMainQueue queue;
    LiveActivityCenter center{queue};
};

TEST_F(LiveActivityCenterTests, StartsEmptyAndTheFirstPostBecomesCurrent) {
    EXPECT_EQ(center.current().value(), nullptr);
    EXPECT_EQ(center.count().value(), 0);
    EXPECT_EQ(center.currentIndex().value(), 0);
    EXPECT_TRUE(center.runningSections().value().empty());
    EXPECT_EQ(queue.pendingCount(), 0);

    const LiveActivityRef timer = make("timer", "timer");
    center.post(timer, ActivityPriority::ongoing);
    EXPECT_EQ(center.current().value(), timer);
    EXPECT_EQ(center.count().value(), 1);
    EXPECT_EQ(center.currentIndex().value(), 0);
    EXPECT_EQ(center.runningSections().value(), std::vector<std::string>{"timer"});
    EXPECT_EQ(queue.pendingCount(), 0) << "an untimed activity schedules no expiry check";
}

TEST_F(LiveActivityCenterTests, EqualPrioritiesShowTheNewestPostFirst) {
    center.post(make("a"), ActivityPriority::media);
    queue.advance(1);
    center.post(make("b"), ActivityPriority::media);
    EXPECT_EQ(order(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(currentID(), "b");

    queue.advance(1);
    center.post(make("a"), ActivityPriority::media);  // re-posting refreshes the post time
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(currentID(), "a");
}

TEST_F(LiveActivityCenterTests, TheUsersChoiceHoldsUntilAHigherPriorityArrives) {
    center.post(make("first"), ActivityPriority::ongoing);
    queue.advance(1);
    center.post(make("second"), ActivityPriority::media);
    center.cycle(1);
    ASSERT_EQ(currentID(), "second");
    EXPECT_EQ(center.currentIndex().value(), 1);

    queue.advance(1);
    center.post(make("lower"), ActivityPriority::ambient);
    center.post(make("equal"), ActivityPriority::media);
    EXPECT_EQ(currentID(), "second") << "a new post of lower or equal priority keeps the choice";

    center.post(make("lower"), ActivityPriority::alert);
    EXPECT_EQ(currentID(), "second") << "re-posting a queued id keeps the choice, whatever its priority";

    center.post(make("urgent"), ActivityPriority::imminent);
    EXPECT_EQ(order().front(), "lower");
    EXPECT_EQ(currentID(), "lower") << "a new id above the shown one clears the choice";
    EXPECT_EQ(center.currentIndex().value(), 0);
}

TEST_F(LiveActivityCenterTests, CyclingWrapsAndNeedsTwoActivities) {
    center.post(make("only"), ActivityPriority::media);
    center.cycle(1);
    EXPECT_EQ(currentID(), "only");

    queue.advance(1);
    center.post(make("newer"), ActivityPriority::media);
    center.cycle(1);
    EXPECT_EQ(currentID(), "only");
    center.cycle(1);
    EXPECT_EQ(currentID(), "newer") << "stepping past the last wraps to the first";
    center.cycle(-1);
    EXPECT_EQ(currentID(), "only");
}

TEST_F(LiveActivityCenterTests, CurrentIsReplacedOnlyWhenTheIdOrTheWingWidthChanges) {
    std::vector<LiveActivityRef> announced;
    Cancellable c = center.current().sink([&](const LiveActivityRef& a) { announced.push_back(a); });
    announced.clear();

    const LiveActivityRef first = make("music", "music", 60);
    center.post(first, ActivityPriority::media);
    center.post(make("music", "music", 60), ActivityPriority::media);
    EXPECT_EQ(announced, std::vector<LiveActivityRef>{first}) << "the same width notifies nobody";
    EXPECT_EQ(center.current().value(), first);
    EXPECT_NE(center.activity("music"), first) << "the latest post is held for the views";

    const LiveActivityRef wider = make("music", "music", 90);
    center.post(wider, ActivityPriority::media);
    EXPECT_EQ(announced.back(), wider);
    EXPECT_EQ(announced.size(), 2u);
}

TEST_F(LiveActivityCenterTests, EndingForgetsTheActivityAndAnUnknownIdPublishesNothing) {
    center.post(make("a", "timer"), ActivityPriority::media);
    queue.advance(1);
    center.post(make("b", "music"), ActivityPriority::media);
    queue.advance(1);
    center.post(make("c", "timer"), ActivityPriority::media);
    EXPECT_EQ(center.runningSections().value(), (std::vector<std::string>{"timer", "music"}))
        << "one entry per section, in queue order";
    center.cycle(2);  // choose "a"
    ASSERT_EQ(currentID(), "a");

    int notifications = 0;
    Cancellable counters[] = {center.current().sink([&](const auto&) { ++notifications; }),
                              center.count().sink([&](const auto&) { ++notifications; }),
                              center.currentIndex().sink([&](const auto&) { ++notifications; }),
                              center.runningSections().sink([&](const auto&) { ++notifications; })};
    notifications = 0;
    center.end("unknown");
    EXPECT_EQ(notifications, 0);

    center.end("c");
    EXPECT_EQ(currentID(), "a") << "the user's choice stays current";
    center.end("a");
    EXPECT_EQ(currentID(), "b") << "without a choice the first in queue order is current";
    EXPECT_EQ(center.activity("a"), nullptr);
    EXPECT_EQ(center.count().value(), 1);
}

TEST_F(LiveActivityCenterTests, TimedActivitiesExpireAfterTheirDelayAndAreForgotten) {
    center.post(make("alert"), ActivityPriority::alert, 3.0);
    queue.advance(3.0);
    EXPECT_EQ(currentID(), "alert");
    queue.advance(0.01);
    EXPECT_EQ(currentID(), std::nullopt);
    EXPECT_TRUE(center.activities().empty());
    EXPECT_EQ(queue.pendingCount(), 0);

    int notifications = 0;
    Cancellable c = center.count().sink([&](int64_t) { ++notifications; });
    notifications = 0;
    center.end("alert");
    EXPECT_EQ(notifications, 0) << "a later end finds nothing to publish";

    for (double dismiss : {0.0, -5.0}) {
        center.post(make("now"), ActivityPriority::alert, dismiss);
        EXPECT_EQ(currentID(), "now");
        queue.advance(0.01);
        EXPECT_EQ(currentID(), std::nullopt) << dismiss;
    }
}

TEST_F(LiveActivityCenterTests, TheExpiryCheckFollowsTheEarliestDeadline) {
    center.post(make("late"), ActivityPriority::media, 5.0);
    center.post(make("early"), ActivityPriority::media, 2.0);
    EXPECT_EQ(queue.pendingCount(), 1) << "one pending check at a time";
    queue.advance(2.01);
    EXPECT_EQ(order(), std::vector<std::string>{"late"});
    EXPECT_EQ(queue.pendingCount(), 1);
    queue.advance(3.1);
    EXPECT_EQ(center.count().value(), 0);
    EXPECT_EQ(queue.pendingCount(), 0);

    center.post(make("timed"), ActivityPriority::media, 2.0);
    queue.advance(1);
    center.post(make("timed"), ActivityPriority::media);  // re-posting without a time keeps it
    queue.advance(10);
    EXPECT_EQ(currentID(), "timed");
}

TEST_F(LiveActivityCenterTests, SuppressedActivitiesAreKeptAndQueuedWhenTheSuppressionLifts) {
    std::set<std::string> hidden{"quiet"};
    center.isSuppressed = [&](const std::string& id) { return hidden.contains(id); };

    center.post(make("quiet", "timer"), ActivityPriority::imminent);
    EXPECT_EQ(center.count().value(), 0);
    EXPECT_TRUE(center.runningSections().value().empty());
    EXPECT_NE(center.activity("quiet"), nullptr);

    queue.advance(1);
    center.post(make("loud"), ActivityPriority::media);
    hidden.clear();
    center.refreshSuppression();
    EXPECT_EQ(order(), (std::vector<std::string>{"quiet", "loud"})) << "re-admitted with its stored priority";
    EXPECT_EQ(center.runningSections().value(), std::vector<std::string>{"timer"});

    hidden.insert("loud");
    center.refreshSuppression();
    EXPECT_EQ(order(), std::vector<std::string>{"quiet"});
    center.end("loud");
    EXPECT_EQ(center.activity("loud"), nullptr) << "a suppressed activity can be ended";
}

TEST_F(LiveActivityCenterTests, AReadmittedActivityKeepsTheDeadlineOfItsPost) {
    bool suppressing = true;
    center.isSuppressed = [&](const std::string&) { return suppressing; };
    center.post(make("alert"), ActivityPriority::alert, 5.0);
    center.post(make("stale"), ActivityPriority::alert, 1.0);

    queue.advance(2);
    suppressing = false;
    center.refreshSuppression();
    EXPECT_EQ(order(), std::vector<std::string>{"alert"}) << "a deadline that passed while hidden forgets the activity";
    EXPECT_EQ(center.activity("stale"), nullptr);

    queue.advance(3.0);
    EXPECT_EQ(currentID(), "alert");
    queue.advance(0.01);
    EXPECT_EQ(currentID(), std::nullopt) << "gone 5 s after it was posted, not 5 s after it was shown";
    EXPECT_TRUE(center.activities().empty());

    // Hidden while queued, shown again: the original deadline still holds.
    center.post(make("again"), ActivityPriority::alert, 4.0);
    queue.advance(1);
    suppressing = true;
    center.refreshSuppression();
    queue.advance(1);
    suppressing = false;
    center.refreshSuppression();
    queue.advance(1.9);
    EXPECT_EQ(currentID(), "again");
    queue.advance(0.2);
    EXPECT_EQ(currentID(), std::nullopt);
}

TEST_F(LiveActivityCenterTests, LiftingSuppressionQueuesInFirstPostOrder) {
    bool suppressing = true;
    center.isSuppressed = [&](const std::string&) { return suppressing; };
    // Ids that sort the other way round from the order they were posted in.
    center.post(make("zulu"), ActivityPriority::media);
    center.post(make("alpha"), ActivityPriority::media);
    center.post(make("zulu"), ActivityPriority::media);  // a re-post keeps the first-post position

    suppressing = false;
    center.refreshSuppression();
    EXPECT_EQ(order(), (std::vector<std::string>{"zulu", "alpha"}));
    EXPECT_EQ(currentID(), "zulu");
}

TEST_F(LiveActivityCenterTests, APendingCheckDoesNotOutliveTheCentre) {
    {
        LiveActivityCenter shortLived(queue);
        shortLived.post(make("alert"), ActivityPriority::alert, 1.0);
    }
    queue.advance(2);  // would touch the destroyed centre (ASan) if the check ran
    EXPECT_EQ(queue.pendingCount(), 0);
}

}  // namespace
