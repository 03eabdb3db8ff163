#include "IslandCore/Island/ActivityPriority.h"
#include "IslandCore/Island/LiveActivityQueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace LiveActivityQueueTests {

namespace {

Date at(double seconds) { return Date::fromSecondsSince1970(1'000'000 + seconds); }

std::vector<std::string> ids(const LiveActivityQueue& q) {
    std::vector<std::string> out;
    for (const auto& e : q.entries()) out.push_back(e.id);
    return out;
}

std::string currentOf(const LiveActivityQueue& q) { return q.current() ? q.current()->id : "<none>"; }

// Three media wings and one ambient wing, posted one second apart.
LiveActivityQueue mediaQueue() {
    LiveActivityQueue q;
    q.upsert("a", ActivityPriority::media, at(1), std::nullopt);
    q.upsert("b", ActivityPriority::media, at(2), std::nullopt);
    q.upsert("c", ActivityPriority::media, at(3), std::nullopt);
    q.upsert("z", ActivityPriority::ambient, at(4), std::nullopt);
    return q;
}

}  // namespace

TEST(LiveActivityQueue, emptyQueue) {
    LiveActivityQueue q;
    EXPECT_EQ(q.current(), std::nullopt);
    EXPECT_EQ(q.count(), 0);
    EXPECT_EQ(q.currentIndex(), std::nullopt);
    EXPECT_EQ(q.nextExpiry(), std::nullopt);
    q.cycle(1);
    q.remove("x");
    EXPECT_TRUE(q.expire(at(100)).empty());
    EXPECT_EQ(q, LiveActivityQueue());
}

TEST(LiveActivityQueue, ordersByPriorityThenNewestFirst) {
    LiveActivityQueue q = mediaQueue();
    q.upsert("alert", ActivityPriority::alert, at(0), std::nullopt);  // older but higher
    EXPECT_EQ(ids(q), (std::vector<std::string>{"alert", "c", "b", "a", "z"}));
    EXPECT_EQ(currentOf(q), "alert");

    // Re-posting refreshes recency and moves an entry ahead of its equals.
    q.upsert("a", ActivityPriority::media, at(5), std::nullopt);
    EXPECT_EQ(ids(q), (std::vector<std::string>{"alert", "a", "c", "b", "z"}));

    // Entries equal in priority and time keep their relative order.
    LiveActivityQueue ties;
    ties.upsert("first", 40, at(1), std::nullopt);
    ties.upsert("second", 40, at(1), std::nullopt);
    ties.upsert("third", 40, at(1), std::nullopt);
    EXPECT_EQ(ids(ties), (std::vector<std::string>{"first", "second", "third"}));
}

TEST(LiveActivityQueue, cyclingWrapsBothWays) {
    struct Case {
        int64_t step;
        std::string expected;
    };
    // Order is c, b, a, z with c current (index 0).
    const Case cases[] = {{1, "b"}, {-1, "z"}, {4, "c"}, {5, "b"}, {-5, "z"}, {INT64_MAX, "z"}, {INT64_MIN, "c"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        LiveActivityQueue q = mediaQueue();
        q.cycle(c.step);
        EXPECT_EQ(currentOf(q), c.expected);
        ASSERT_TRUE(q.currentIndex().has_value());
        EXPECT_EQ(ids(q)[static_cast<std::size_t>(*q.currentIndex())], c.expected);
    }

    LiveActivityQueue single;
    single.upsert("only", 40, at(1), std::nullopt);
    single.cycle(1);
    EXPECT_EQ(currentOf(single), "only");
}

TEST(LiveActivityQueue, userChoiceAgainstNewPosts) {
    struct Case {
        const char* name;
        int64_t priority;
        std::string expectedCurrent;
    };
    // The user steps from c to b (media); then a new identifier is posted.
    const Case cases[] = {
        {"same priority keeps the choice", ActivityPriority::media, "b"},
        {"lower priority keeps the choice", ActivityPriority::ambient, "b"},
        {"higher priority clears it", ActivityPriority::ongoing, "new"},
        {"alert clears it", ActivityPriority::alert, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveActivityQueue q = mediaQueue();
        q.cycle(1);
        ASSERT_EQ(currentOf(q), "b");
        q.upsert("new", c.priority, at(10), std::nullopt);
        EXPECT_EQ(currentOf(q), c.expectedCurrent);
    }

    // Updating an existing identifier above the choice re-sorts but keeps it.
    LiveActivityQueue q = mediaQueue();
    q.cycle(1);
    q.upsert("a", ActivityPriority::alert, at(10), std::nullopt);
    EXPECT_EQ(ids(q).front(), "a");
    EXPECT_EQ(currentOf(q), "b");
    EXPECT_EQ(q.currentIndex(), 2);

    // Removing the chosen entry clears the choice and shows the first.
    q.remove("b");
    EXPECT_EQ(currentOf(q), "a");
    q.upsert("late", ActivityPriority::ambient, at(11), std::nullopt);
    EXPECT_EQ(currentOf(q), "a");
}

TEST(LiveActivityQueue, removingAnUnknownIdentifierChangesNothing) {
    LiveActivityQueue q = mediaQueue();
    q.cycle(2);
    const LiveActivityQueue before = q;
    q.remove("C");
    EXPECT_EQ(q, before);
}

TEST(LiveActivityQueue, expiryAtTheAutoDismissTime) {
    LiveActivityQueue q;
    q.upsert("kept", ActivityPriority::ongoing, at(0), std::nullopt);
    q.upsert("alert", ActivityPriority::alert, at(0), 30.0);
    q.upsert("toast", ActivityPriority::ambient, at(1), 10.0);
    EXPECT_EQ(q.nextExpiry(), at(1).adding(10.0));

    EXPECT_TRUE(q.expire(at(1).adding(10.0).adding(-0.001)).empty());
    EXPECT_EQ(q.expire(at(1).adding(10.0)), std::vector<std::string>{"toast"});  // at the time itself
    EXPECT_EQ(q.nextExpiry(), at(0).adding(30.0));

    // A later expire returns several in queue order; entries without a time stay.
    q.upsert("toast2", ActivityPriority::ambient, at(2), 5.0);
    EXPECT_EQ(q.expire(at(1000)), (std::vector<std::string>{"alert", "toast2"}));
    EXPECT_EQ(ids(q), std::vector<std::string>{"kept"});
    EXPECT_EQ(currentOf(q), "kept");
    EXPECT_EQ(q.nextExpiry(), std::nullopt);
}

TEST(LiveActivityQueue, repostWithoutDelayClearsTheExpiry) {
    LiveActivityQueue q;
    q.upsert("a", 60, at(0), 5.0);
    q.upsert("b", 40, at(0), 50.0);
    q.upsert("a", 60, at(1), std::nullopt);
    EXPECT_EQ(q.nextExpiry(), at(0).adding(50.0));
    EXPECT_EQ(q.expire(at(20)), std::vector<std::string>{});
}

TEST(LiveActivityQueue, expiringTheChosenEntryFallsBackToTheFirst) {
    LiveActivityQueue q;
    q.upsert("a", 40, at(0), std::nullopt);
    q.upsert("b", 40, at(1), 5.0);
    q.cycle(1);  // b, a -> a
    q.cycle(-1);  // back to b, chosen
    ASSERT_EQ(currentOf(q), "b");
    EXPECT_EQ(q.expire(at(6)), std::vector<std::string>{"b"});
    EXPECT_EQ(currentOf(q), "a");
}

}  // namespace LiveActivityQueueTests
