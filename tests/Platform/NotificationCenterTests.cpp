#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NotificationCenterTests, DeliversByNameWithObjectAndUserInfo) {
    NotificationCenter center;
    std::vector<Notification> debug, all;
    Cancellable a =
        center.addObserver("dev.korvid.onboarding.debug", [&](const Notification& n) { debug.push_back(n); });
    Cancellable b = center.addObserver("", [&](const Notification& n) { all.push_back(n); });

    center.post("dev.korvid.onboarding.debug", "skipall");
    center.post("other", nullptr, {{"pid", 42}});
    center.post("dev.korvid.onboarding.debug");

    ASSERT_EQ(debug.size(), 2u);
    EXPECT_EQ(debug[0].object, "skipall");
    EXPECT_TRUE(debug[1].object.is_null());
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].name, "other");
    EXPECT_EQ(all[1].userInfo["pid"], 42);

    a.cancel();
    center.post("dev.korvid.onboarding.debug");
    EXPECT_EQ(debug.size(), 2u);
    EXPECT_EQ(all.size(), 4u);
}

TEST(NotificationCenterTests, QueueObserversRunLaterOnTheQueueAndNotAfterRemoval) {
    VirtualMainQueue queue;
    NotificationCenter center;
    std::vector<std::string> seen;
    Cancellable token = center.addObserver("ping", queue, [&](const Notification& n) { seen.push_back(n.object); });
    center.post("ping", "one");
    EXPECT_TRUE(seen.empty());
    queue.runDue();
    EXPECT_EQ(seen, std::vector<std::string>{"one"});

    center.post("ping", "two");
    token.cancel();
    queue.runDue();
    EXPECT_EQ(seen.size(), 1u);
}

TEST(NotificationCenterTests, PublisherComposesWithOperators) {
    NotificationCenter center;
    std::vector<std::string> objects;
    Cancellable c = center.publisher("ping")
                        .map([](const Notification& n) { return n.object.get<std::string>(); })
                        .removeDuplicates()
                        .sink([&](const std::string& s) { objects.push_back(s); });
    for (const char* o : {"a", "a", "b"}) center.post("ping", o);
    center.post("pong", "c");
    EXPECT_EQ(objects, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
