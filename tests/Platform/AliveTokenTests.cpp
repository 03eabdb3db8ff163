#include "Platform/AliveToken.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <thread>

TEST(AliveTokenTests, GuardsTurnFalseAtExpireAndStaySo) {
    AliveToken token;
    const AliveToken::Guard before = token.guard();
    const AliveToken::Guard copy = before;
    EXPECT_TRUE(before.alive());
    EXPECT_TRUE(copy);
    EXPECT_FALSE(token.expired());
    EXPECT_FALSE(AliveToken::Guard().alive()) << "a guard of no owner is never alive";

    token.expire();
    EXPECT_FALSE(before.alive());
    EXPECT_FALSE(copy) << "copies share the owner's flag";
    EXPECT_FALSE(token.guard()) << "a guard taken after the expiry";
    EXPECT_TRUE(token.expired());

    token.expire();
    EXPECT_TRUE(token.expired()) << "expiring twice is harmless";
}

TEST(AliveTokenTests, GuardsOutliveTheirTokenAndAnswerFalse) {
    auto token = std::make_unique<AliveToken>();
    const AliveToken::Guard guard = token->guard();
    token.reset();
    EXPECT_FALSE(guard.alive());
}

TEST(AliveTokenTests, AnotherThreadSeesTheOwnerDie) {
    auto token = std::make_unique<AliveToken>();
    std::latch checked(1);
    bool aliveAtFirst = false;
    std::atomic<bool> sawDeath = false;
    std::thread checker([guard = token->guard(), &checked, &aliveAtFirst, &sawDeath] {
        aliveAtFirst = guard.alive();
        checked.count_down();
        while (guard) std::this_thread::yield();
        sawDeath = true;
    });
    checked.wait();
    EXPECT_TRUE(aliveAtFirst);
    token.reset();
    checker.join();
    EXPECT_TRUE(sawDeath);
}
