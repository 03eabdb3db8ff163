#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Published.h"
#include "Platform/Subject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

TEST(PublishedTests, SubscriberSeesOldValueDuringDeliveryAndNewValueBehindReceiveOnMain) {
    VirtualMainQueue queue;
    Published<int> width{1};
    std::vector<std::pair<int, int>> direct;  // (delivered, value() at delivery)
    std::vector<std::pair<int, int>> hopped;
    Cancellable a = width.sink([&](int v) { direct.emplace_back(v, width.value()); });
    Cancellable b = width.publisher().receiveOn(queue).sink([&](int v) { hopped.emplace_back(v, width.value()); });

    width.set(2);
    EXPECT_EQ(direct, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}}));
    EXPECT_TRUE(hopped.empty()) << "receiveOn must hop, even on the main queue";

    queue.runDue();
    EXPECT_EQ(hopped, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(width.value(), 2);
}

TEST(PublishedTests, NewSubscriberGetsCurrentValueAndCancellingEndsDelivery) {
    Published<std::string> title{"a"};
    title.set("b");
    std::vector<std::string> seen;
    {
        Cancellable c = title.sink([&](const std::string& v) { seen.push_back(v); });
        title.set("c");
        EXPECT_EQ(title.subscriberCount(), 1u);
    }  // destroyed: subscription ends
    title.set("d");
    EXPECT_EQ(seen, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(title.subscriberCount(), 0u);

    Cancellable c = title.sink([&](const std::string& v) { seen.push_back(v); });
    c.cancel();
    c.cancel();
    EXPECT_FALSE(c.isActive());
    title.set("e");
    EXPECT_EQ(seen.back(), "d");
}

TEST(PublishedTests, CancellingDuringDeliverySkipsTheCancelledSubscriber) {
    Subject<int> subject;
    std::vector<std::string> calls;
    Cancellable second;
    Cancellable first = subject.sink([&](int) {
        calls.push_back("first");
        first.cancel();  // itself
        second.cancel();  // a later subscriber of the same delivery
    });
    second = subject.sink([&](int) { calls.push_back("second"); });
    Cancellable third = subject.sink([&](int) { calls.push_back("third"); });

    subject.send(1);
    subject.send(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "third"}));
}

TEST(PublishedTests, SubjectHasNoCurrentValueAndOutlivedHandlesAreHarmless) {
    std::vector<int> seen;
    Cancellable c;
    {
        Subject<int> subject;
        subject.send(1);
        c = subject.sink([&](int v) { seen.push_back(v); });
        subject.send(2);
    }
    c.cancel();  // the subject is gone already
    EXPECT_EQ(seen, std::vector<int>{2});
}

TEST(PublishedTests, StatefulSubscriberKeepsOneStateThroughEveryOperator) {
    VirtualMainQueue queue;
    Published<int> value{0};
    std::vector<int> counts;
    auto counter = [&counts, n = 0](int) mutable { counts.push_back(++n); };

    Cancellable direct = value.sink(counter);
    value.set(1);
    EXPECT_EQ(counts, (std::vector<int>{1, 2}));

    counts.clear();
    Cancellable hopped = value.publisher().receiveOn(queue).sink(counter);
    value.set(2);
    counts.clear();
    queue.runDue();
    EXPECT_EQ(counts, (std::vector<int>{1, 2}));

    counts.clear();
    Cancellable merged = merge(value.publisher(), value.publisher()).sink(counter);
    EXPECT_EQ(counts, (std::vector<int>{1, 2}));
}

TEST(PublishedTests, MapRemoveDuplicatesAndDropFirst) {
    Published<int> value{1};
    std::vector<std::string> seen;
    Cancellable c = value.publisher()
                        .map([](int v) { return v / 10; })
                        .removeDuplicates()
                        .dropFirst()
                        .map([](int v) { return std::to_string(v); })
                        .sink([&](const std::string& s) { seen.push_back(s); });
    for (int v : {5, 12, 15, 20, 20, 3}) value.set(v);
    // 1 -> 0 dropped; 5 -> 0 duplicate; 12,15 -> 1 once; 20,20 -> 2 once; 3 -> 0.
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "0"}));
}

TEST(PublishedTests, RemoveDuplicatesWithPredicateAndDropFirstCount) {
    Subject<double> subject;
    std::vector<double> seen;
    Cancellable c = subject.publisher()
                        .dropFirst(2)
                        .removeDuplicates([](double a, double b) { return std::abs(a - b) < 0.5; })
                        .sink([&](double v) { seen.push_back(v); });
    for (double v : {9.0, 9.0, 1.0, 1.2, 1.6, 1.7}) subject.send(v);
    EXPECT_EQ(seen, (std::vector<double>{1.0, 1.6}));
}

TEST(PublishedTests, CombineLatestWaitsForEveryUpstreamThenPairsLatestValues) {
    Subject<int> numbers;
    Published<std::string> label{"x"};
    Subject<bool> flags;
    std::vector<std::tuple<int, std::string, bool>> seen;
    Cancellable c = combineLatest(numbers.publisher(), label.publisher(), flags.publisher())
                        .sink([&](const std::tuple<int, std::string, bool>& t) { seen.push_back(t); });
    numbers.send(1);
    numbers.send(2);
    EXPECT_TRUE(seen.empty());
    flags.send(true);
    label.set("y");
    numbers.send(3);
    EXPECT_EQ(seen, (std::vector<std::tuple<int, std::string, bool>>{{2, "x", true}, {2, "y", true}, {3, "y", true}}));
    c.cancel();
    numbers.send(4);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(numbers.subscriberCount(), 0u);
}

TEST(PublishedTests, MergeForwardsEveryUpstreamInOrderOfSending) {
    Subject<int> a, b;
    std::vector<int> seen;
    Cancellable c = merge(a.publisher(), b.publisher(), a.publisher().map([](int v) {
                        return v * 100;
                    })).sink([&](int v) { seen.push_back(v); });
    a.send(1);
    b.send(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 100, 2}));
    c.cancel();
    EXPECT_EQ(a.subscriberCount() + b.subscriberCount(), 0u);
}

TEST(PublishedTests, DebounceDeliversTheLastOfABurstOnce) {
    VirtualMainQueue queue;
    Subject<int> signal;
    std::vector<std::pair<int, double>> seen;  // value, seconds since start
    const Date start = queue.now();
    Cancellable c = signal.publisher().debounce(0.1, queue).sink([&](int v) {
        seen.emplace_back(v, queue.now().secondsSince(start));
    });

    signal.send(1);
    queue.advance(0.02);
    signal.send(2);
    queue.advance(0.04);
    signal.send(3);  // three signals within 60 ms
    queue.advance(0.099);
    EXPECT_TRUE(seen.empty());
    queue.advance(1.0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, 3);
    EXPECT_NEAR(seen[0].second, 0.16, 1e-6);

    signal.send(4);
    c.cancel();  // pending value dropped
    queue.advance(1.0);
    EXPECT_EQ(seen.size(), 1u);
}

TEST(PublishedTests, ReceiveOnDeliversNothingAfterCancel) {
    VirtualMainQueue queue;
    Subject<int> subject;
    std::vector<int> seen;
    Cancellable c = subject.publisher().receiveOn(queue).sink([&](int v) { seen.push_back(v); });
    subject.send(1);
    subject.send(2);
    queue.runDue();
    subject.send(3);
    c.cancel();
    queue.runDue();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(PublishedTests, ReceiveOnMainUsesTheInstalledQueue) {
    VirtualMainQueue queue;
    ScopedShared<MainQueue> installed(queue);
    Subject<int> subject;
    int seen = 0;
    Cancellable c = subject.publisher().receiveOnMain().sink([&](int v) { seen = v; });
    subject.send(7);
    EXPECT_EQ(seen, 0);
    queue.runDue();
    EXPECT_EQ(seen, 7);
}

TEST(PublishedTests, NoCallAfterCancelReturnsWhileAnotherThreadSends) {
    // A sender bursts without pause while the main thread subscribes and,
    // once the subscriber is being called, cancels it: thousands of short
    // races. A call that began before cancel() returned must have ended by then.
    struct Round {
        std::atomic<int> calls{0};
        std::atomic<bool> cancelReturned{false};
        std::atomic<bool> calledAfterCancel{false};
    };
    Subject<int> subject;
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        for (int i = 0; !stop.load(); ++i) subject.send(i);
    });
    std::vector<std::shared_ptr<Round>> rounds;
    for (int n = 0; n < 3000; ++n) {
        auto round = std::make_shared<Round>();
        Cancellable c = subject.sink([round](int) {
            ++round->calls;
            std::this_thread::yield();  // widen the window in which a call is under way
            if (round->cancelReturned.load()) round->calledAfterCancel = true;
        });
        while (round->calls.load() == 0) std::this_thread::yield();
        c.cancel();
        round->cancelReturned = true;
        rounds.push_back(round);
    }
    stop = true;
    sender.join();
    for (std::size_t n = 0; n < rounds.size(); ++n) ASSERT_FALSE(rounds[n]->calledAfterCancel.load()) << "round " << n;
}

TEST(PublishedTests, SubscriberMayResendAndCancelItselfFromInsideItsCall) {
    Subject<int> subject;
    std::vector<int> seen;
    Cancellable c;
    c = subject.sink([&](int v) {
        seen.push_back(v);
        if (v == 1) subject.send(2);  // nested delivery on the same thread
        if (v == 2) c.cancel();
    });
    subject.send(1);
    subject.send(3);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

}  // namespace
