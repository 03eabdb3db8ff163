#include "Platform/SharedInstance.h"

#include <gtest/gtest.h>

namespace {

// A service without a stand-in: using it before it is installed is a mistake.
struct Service : SharedInstance<Service> {
    explicit Service(int number) : id(number) {}
    int id;
};

// An interface with a do-nothing stand-in.
struct Backend : SharedInstance<Backend> {
    static Backend& unavailable() {
        static Backend none;
        return none;
    }
};

TEST(SharedInstanceTests, ScopedInstallsAreLookedUpAtEachUseAndUndoneInOrder) {
    Service first(1), second(2);
    EXPECT_EQ(Service::installed(), nullptr);
    {
        ScopedShared<Service> a(first);
        EXPECT_EQ(Service::shared().id, 1);
        {
            ScopedShared<Service> b(second);
            EXPECT_EQ(Service::shared().id, 2);
        }
        EXPECT_EQ(Service::shared().id, 1) << "the previous instance is back";
    }
    EXPECT_EQ(Service::installed(), nullptr) << "nothing is left pointing at a destroyed instance";
}

TEST(SharedInstanceTests, StandInAnswersOnlyWhileNothingIsInstalled) {
    Backend real;
    EXPECT_EQ(&Backend::shared(), &Backend::unavailable());
    {
        ScopedShared<Backend> installed(real);
        EXPECT_EQ(&Backend::shared(), &real);
    }
    EXPECT_EQ(&Backend::shared(), &Backend::unavailable());
}

TEST(SharedInstanceDeathTest, UsingAServiceBeforeItIsInstalledStopsWithItsName) {
    EXPECT_DEATH(Service::shared(), "Service.*used before the application installed one");
}

}  // namespace
