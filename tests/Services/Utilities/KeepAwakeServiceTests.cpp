// The keep-awake service on a virtual clock: holds, the timed mode's end, the
// wing, and the facts that cause evaluations.

#include "Platform/Fake/FakeIdleInhibitor.h"
#include "Platform/Fake/FakePowerSources.h"
#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/LogCapture.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Subject.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Utilities/BatteryService.h"
#include "Services/Utilities/KeepAwakeService.h"
#include "Settings/SettingsStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// 2026-03-03 10:00:00 UTC.
const Date kTen = Date::fromSecondsSince1970(1772532000.0);

class KeepAwakeServiceTest : public ::testing::Test {
protected:
    ~KeepAwakeServiceTest() override {
        service.reset();
        std::filesystem::remove_all(support);
    }

    KeepAwakeService& make() {
        KeepAwakeService::Environment environment;
        environment.runningApplications = [this] { return running; };
        environment.applicationsChanged = applicationsChanged.publisher();
        environment.externalDisplay = [this] { return external; };
        environment.screensChanged = screensChanged.publisher();
        service = std::make_unique<KeepAwakeService>(queue, settings, center, inhibitor, battery, environment);
        service->start();
        queue.runDue();
        return *service;
    }
    bool wingShown() const { return center.activity(KeepAwakeService::kWingID) != nullptr; }
    json stored() const {
        const auto value = defaults.object("KeepAwakeMode");
        const auto* data = value ? value->dataValue() : nullptr;
        return data ? json::parse(data->begin(), data->end()) : json();
    }
    void setBattery(std::optional<BatteryReading> reading) {
        sources.reading = reading;
        battery.refresh();
        queue.runDue();
    }

    std::filesystem::path support =
        std::filesystem::temp_directory_path() / ("keepawake-" + std::to_string(::getpid()));
    VirtualMainQueue queue{kTen};
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, support};
    LiveActivityCenter center{queue};
    FakeIdleInhibitor inhibitor{queue};
    FakeSoundPlayer sounds;
    FakePowerSources sources;
    BatteryService battery{settings, center, sounds, sources};
    std::set<std::string> running;
    bool external = false;
    Subject<std::monostate> applicationsChanged;
    Subject<std::monostate> screensChanged;
    std::unique_ptr<KeepAwakeService> service;
};

TEST_F(KeepAwakeServiceTest, AFifteenMinutePresetEndsAtItsTime) {
    make();
    EXPECT_TRUE(inhibitor.calls.empty());
    settings.keepAwakeMode.set(KeepAwakeMode::until(kTen.adding(15 * 60)));
    queue.runDue();
    EXPECT_EQ(inhibitor.held, true) << "the display kind by default";
    EXPECT_TRUE(service->isAwake().value());
    ASSERT_TRUE(wingShown());
    const auto wing = center.activity(KeepAwakeService::kWingID);
    EXPECT_EQ(wing->sectionID, "home");
    EXPECT_EQ(wing->wingWidth, 48);
    EXPECT_EQ(wing->leadingContent(), WingContent::icon("cup.and.saucer.fill", WingTint::accent()));
    EXPECT_EQ(wing->trailingContent(), WingContent::text("15:00"));
    EXPECT_EQ(center.queue().entries().at(0).priority, 20);
    EXPECT_FALSE(center.queue().entries().at(0).expiresAt);

    queue.advance(60.5);
    EXPECT_EQ(center.activity(KeepAwakeService::kWingID)->trailingContent(), WingContent::text("14:00"));

    queue.advance(15 * 60 - 60.5 + 0.09);
    EXPECT_TRUE(inhibitor.held) << "the end is looked at 0.1 s after it";
    queue.advance(0.02);
    EXPECT_FALSE(inhibitor.held);
    EXPECT_FALSE(service->isAwake().value());
    EXPECT_EQ(stored(), json::parse(R"({"off":{}})"));
    EXPECT_FALSE(wingShown());
    EXPECT_EQ(inhibitor.calls, (std::vector<std::string>{"hold display", "release"}));
}

TEST_F(KeepAwakeServiceTest, ATimedModeThatEndedBeforeLaunchHoldsNothing) {
    settings.keepAwakeMode.set(KeepAwakeMode::until(kTen.adding(-60)));
    make();
    queue.advance(1);
    EXPECT_TRUE(inhibitor.calls.empty());
    EXPECT_EQ(settings.keepAwakeMode.value(), KeepAwakeMode::off());
    EXPECT_FALSE(wingShown());
}

TEST_F(KeepAwakeServiceTest, TheDisplaySettingSwapsTheKindOfHold) {
    settings.keepAwakeMode.set(KeepAwakeMode::indefinitely());
    make();
    EXPECT_EQ(inhibitor.held, true);
    settings.keepAwakeDisplay.set(false);
    queue.runDue();
    EXPECT_EQ(inhibitor.held, false);
    EXPECT_TRUE(wingShown());
    EXPECT_EQ(inhibitor.calls, (std::vector<std::string>{"hold display", "release", "hold system"}));
    settings.keepAwakeDisplay.set(false);
    queue.runDue();
    EXPECT_EQ(inhibitor.calls.size(), 3u) << "the same kind is kept";
}

TEST_F(KeepAwakeServiceTest, FactsThatChangeTheDecision) {
    make();
    settings.keepAwakeMode.set(KeepAwakeMode::whileOnPower());
    queue.runDue();
    EXPECT_TRUE(service->isAwake().value()) << "no battery counts as external power";
    setBattery(BatteryReading{50, false, false});
    EXPECT_FALSE(service->isAwake().value());
    setBattery(BatteryReading{50, true, true});
    EXPECT_TRUE(service->isAwake().value());

    settings.keepAwakeMode.set(KeepAwakeMode::whileApps({"org.gnome.Terminal"}));
    queue.runDue();
    EXPECT_FALSE(service->isAwake().value());
    running = {"org.gnome.Terminal"};
    applicationsChanged.send({});
    queue.runDue();
    EXPECT_TRUE(service->isAwake().value());
    running.clear();
    applicationsChanged.send({});
    queue.runDue();
    EXPECT_FALSE(service->isAwake().value());

    settings.keepAwakeMode.set(KeepAwakeMode::whileExternalDisplay());
    queue.runDue();
    EXPECT_FALSE(service->isAwake().value());
    external = true;
    screensChanged.send({});
    queue.runDue();
    EXPECT_TRUE(service->isAwake().value());
    EXPECT_TRUE(wingShown());
}

// Without a login manager to ask, a chosen mode goes back to off and says why
// once: choosing it again fails alike without another log line, and the next
// start finds off stored and tries nothing. A hold taken later clears the failure.
TEST_F(KeepAwakeServiceTest, AModeWhoseHoldFailsGoesBackToOffAndSaysWhyOnce) {
    LogCapture log;
    inhibitor.holdError = -2;
    settings.keepAwakeMode.set(KeepAwakeMode::indefinitely());
    make();
    queue.runDue();
    EXPECT_FALSE(service->isAwake().value());
    EXPECT_FALSE(wingShown());
    EXPECT_EQ(stored(), json::parse(R"({"off":{}})"));
    const std::string reason = "there is no system message bus to ask the login manager (error -2)";
    EXPECT_EQ(service->failure().value(), reason);
    EXPECT_EQ(log.messages("app"), std::vector<std::string>{"Keep awake is unavailable: " + reason});

    settings.keepAwakeMode.set(KeepAwakeMode::until(kTen.adding(3600)));
    queue.runDue();
    EXPECT_EQ(settings.keepAwakeMode.value(), KeepAwakeMode::off());
    EXPECT_EQ(log.messages("app").size(), 1u) << "the same reason is said once";
    EXPECT_EQ(inhibitor.calls.size(), 2u);

    make();
    queue.advance(1);
    EXPECT_EQ(inhibitor.calls.size(), 2u) << "the next start tries nothing";
    EXPECT_EQ(log.messages("app").size(), 1u);

    inhibitor.holdError = -13;
    settings.keepAwakeMode.set(KeepAwakeMode::indefinitely());
    queue.runDue();
    EXPECT_EQ(log.messages("app").back(), "Keep awake is unavailable: the login manager does not allow it (error -13)");

    inhibitor.holdError = 0;
    settings.keepAwakeMode.set(KeepAwakeMode::indefinitely());
    queue.runDue();
    EXPECT_TRUE(service->isAwake().value());
    EXPECT_TRUE(wingShown());
    EXPECT_FALSE(service->failure().value());
    EXPECT_EQ(stored(), json::parse(R"({"indefinitely":{}})"));
}

// The inhibitor answers a hold later. Until it does the service shows no
// hold; what happens meanwhile (nothing, a release, a hold of the other kind,
// the service going) decides what the answer may still change.
enum class Meanwhile { nothing, chooseOff, chooseTheOtherKind, destroyTheService };

struct AnswerCase {
    const char* name;
    int holdError;
    Meanwhile meanwhile;
    bool awake;
    std::optional<bool> held;
    const char* stored;
    std::vector<std::string> calls;
    std::optional<std::string> failure;
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class KeepAwakeAnswerTest : public KeepAwakeServiceTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(KeepAwakeAnswerTest, NothingShowsAwakeBeforeTheAnswer) {
    const AnswerCase& c = GetParam();
    LogCapture log;
    inhibitor.answerDelay = 2;
    inhibitor.holdError = c.holdError;
    make();
    settings.keepAwakeMode.set(KeepAwakeMode::indefinitely());
    queue.advance(1);
    EXPECT_TRUE(inhibitor.answering());
    EXPECT_FALSE(service->isAwake().value());
    EXPECT_FALSE(wingShown());
    EXPECT_FALSE(service->failure().value());
    EXPECT_EQ(stored(), json::parse(R"({"indefinitely":{}})"));

    switch (c.meanwhile) {
    case Meanwhile::nothing: break;
    case Meanwhile::chooseOff: settings.keepAwakeMode.set(KeepAwakeMode::off()); break;
    case Meanwhile::chooseTheOtherKind: settings.keepAwakeDisplay.set(false); break;
    case Meanwhile::destroyTheService: service.reset(); break;
    }
    queue.advance(5);
    EXPECT_EQ(inhibitor.held, c.held);
    EXPECT_EQ(inhibitor.calls, c.calls);
    EXPECT_EQ(stored(), json::parse(c.stored));
    EXPECT_EQ(log.messages("app").size(), c.failure ? 1u : 0u);
    if (!service) return;
    EXPECT_EQ(service->isAwake().value(), c.awake);
    EXPECT_EQ(wingShown(), c.awake);
    EXPECT_EQ(service->failure().value(), c.failure);
}

const AnswerCase kAnswerCases[] = {
    {"Taken", 0, Meanwhile::nothing, true, true, R"({"indefinitely":{}})", {"hold display"}, std::nullopt},
    {"Refused",
     -13,
     Meanwhile::nothing,
     false,
     std::nullopt,
     R"({"off":{}})",
     {"hold display"},
     "the login manager does not allow it (error -13)"},
    {"ReleasedFirst",
     0,
     Meanwhile::chooseOff,
     false,
     std::nullopt,
     R"({"off":{}})",
     {"hold display", "release"},
     std::nullopt},
    // The refusal of a hold nobody wants any more is not heard.
    {"RefusedButReleasedFirst",
     -13,
     Meanwhile::chooseOff,
     false,
     std::nullopt,
     R"({"off":{}})",
     {"hold display", "release"},
     std::nullopt},
    {"SupersededByTheOtherKind",
     0,
     Meanwhile::chooseTheOtherKind,
     true,
     false,
     R"({"indefinitely":{}})",
     {"hold display", "release", "hold system"},
     std::nullopt},
    // The mode stays stored: the next start asks again.
    {"TheServiceGoesFirst",
     0,
     Meanwhile::destroyTheService,
     false,
     std::nullopt,
     R"({"indefinitely":{}})",
     {"hold display", "release"},
     std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, KeepAwakeAnswerTest, ::testing::ValuesIn(kAnswerCases),
                         [](const ::testing::TestParamInfo<AnswerCase>& testCase) { return testCase.param.name; });

TEST(KeepAwakeLabelTest, EveryMode) {
    const Date now = kTen;
    EXPECT_EQ(KeepAwakeService::label(KeepAwakeMode::off(), now), "Off");
    EXPECT_EQ(KeepAwakeService::label(KeepAwakeMode::indefinitely(), now), "\u221E");
    EXPECT_EQ(KeepAwakeService::label(KeepAwakeMode::until(now.adding(90)), now), "1:30");
    EXPECT_EQ(KeepAwakeService::label(KeepAwakeMode::whileApps({"a"}), now), "App");
    EXPECT_EQ(KeepAwakeService::label(KeepAwakeMode::whileOnPower(), now), "\u26A1\uFE0E");
    EXPECT_EQ(KeepAwakeService::label(KeepAwakeMode::whileExternalDisplay(), now), "Display");
}

}  // namespace
