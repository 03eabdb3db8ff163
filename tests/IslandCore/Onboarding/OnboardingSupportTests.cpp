#include "IslandCore/Onboarding/OnboardingSupport.h"

#include <gtest/gtest.h>

namespace {

using P = OnboardingPermission;
using S = PermissionState;

PermissionStates all(S state) {
    PermissionStates states;
    for (const P p : kAllOnboardingPermissions) states[p] = state;
    return states;
}

TEST(OnboardingSupportTest, OnlyGrantedAndAskedAreDone) {
    EXPECT_TRUE(OnboardingSupport::isDone(S::granted));
    EXPECT_TRUE(OnboardingSupport::isDone(S::asked));
    EXPECT_FALSE(OnboardingSupport::isDone(S::denied));
    EXPECT_FALSE(OnboardingSupport::isDone(S::notAsked));
}

TEST(OnboardingSupportTest, StepsKeepTheFixedOrderOfWhatIsNotDone) {
    EXPECT_TRUE(OnboardingSupport::steps(all(S::granted)).empty());
    EXPECT_EQ(OnboardingSupport::steps({}),
              std::vector<P>(kAllOnboardingPermissions.begin(), kAllOnboardingPermissions.end()));

    PermissionStates states = all(S::granted);
    states[P::camera] = S::denied;  // denied is not done
    states[P::calendars] = S::notAsked;
    states[P::systemAudio] = S::asked;
    EXPECT_EQ(OnboardingSupport::steps(states), (std::vector<P>{P::calendars, P::camera}));

    // A permission missing from the reading stays in.
    states.erase(P::accessibility);
    EXPECT_EQ(OnboardingSupport::steps(states), (std::vector<P>{P::accessibility, P::calendars, P::camera}));
}

TEST(OnboardingSupportTest, NextWalksTheQueueAndEndsOnTheSummary) {
    using Page = OnboardingPage;
    const std::vector<P> queue{P::calendars, P::camera};
    EXPECT_EQ(OnboardingSupport::next(Page::welcome(), queue), Page::of(P::calendars));
    EXPECT_EQ(OnboardingSupport::next(Page::of(P::calendars), queue), Page::of(P::camera));
    EXPECT_EQ(OnboardingSupport::next(Page::of(P::camera), queue), Page::done());
    EXPECT_EQ(OnboardingSupport::next(Page::of(P::accessibility), queue), Page::done());  // not in the queue
    EXPECT_EQ(OnboardingSupport::next(Page::done(), queue), Page::done());
    EXPECT_EQ(OnboardingSupport::next(Page::welcome(), {}), Page::done());

    EXPECT_EQ(OnboardingSupport::position(P::camera, queue), 2);
    EXPECT_EQ(OnboardingSupport::position(P::systemAudio, queue), std::nullopt);
    // Pages compare by kind, and by permission only for permission pages.
    EXPECT_NE(Page::of(P::camera), Page::of(P::calendars));
    EXPECT_EQ(Page::done(), (Page{Page::Kind::done, P::camera}));
}

}  // namespace
