#include "Services/Settings/LaunchAtLogin.h"

#include "Platform/Fake/FakeLoginItem.h"

#include <gtest/gtest.h>

TEST(LaunchAtLogin, ReadsTheRealStateAndChangesOncePerRequest) {
    FakeLoginItem item;
    item.enabled = true;
    LaunchAtLogin login(item);
    EXPECT_TRUE(login.enabled());
    EXPECT_TRUE(item.calls.empty());  // reading registers nothing

    login.set(false);
    EXPECT_FALSE(login.enabled());
    EXPECT_FALSE(login.error());
    EXPECT_EQ(item.calls, std::vector<bool>{false});
}

TEST(LaunchAtLogin, AFailureKeepsTheReasonAndShowsTheRealStateUntilASuccess) {
    FakeLoginItem item;
    item.failure = "Permission denied";
    LaunchAtLogin login(item);
    login.set(true);
    EXPECT_FALSE(login.enabled());
    EXPECT_EQ(login.error(), "Permission denied");
    EXPECT_EQ(item.calls.size(), 1u);  // one attempt

    item.failure.reset();
    login.set(true);
    EXPECT_TRUE(login.enabled());
    EXPECT_FALSE(login.error());
}
