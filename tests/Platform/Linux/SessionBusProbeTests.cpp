// The session bus probe over private buses: a bus that answers, also once it
// was slow to; buses that are there but never answer (a silent socket, a
// stopped daemon, one that answers the login only); none to reach; and a
// silent bus hidden from the whole process and the children it starts.

#include "Platform/Linux/SessionBusProbe.h"

#include "Platform/Fake/LogCapture.h"
#include "Platform/Linux/SessionBusAddress.h"
#include "tests/Platform/Linux/PrivateSessionBus.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/ScriptedBus.h"
#include "tests/Support/SilentBus.h"
#include "tests/Support/TempFolder.h"
#include "tests/TestComponents.h"
#include "tests/nowplaying/TestProcess.h"

#include <systemd/sd-bus.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Outcome = SessionBusProbe::Outcome;

// Long enough that a probe which waited where it should not would show as
// a test that takes a minute, and fail on the outcome.
constexpr auto kLongDeadline = 60s;

// A bus that is there and never answers the probe, made in `folder`; its address.
struct HungBus {
    std::string name;
    std::function<std::shared_ptr<void>(const fs::path& folder, std::string& address)> make;
};

const HungBus kHungBuses[] = {
    {"ASocketThatNeverAnswers",
     [](const fs::path& folder, std::string& address) {
         auto bus = std::make_shared<SilentBus>(folder / "bus");
         if (bus->listening()) address = bus->address();
         return bus;
     }},
    {"AStoppedBusDaemon",
     [](const fs::path& folder, std::string& address) {
         auto bus = std::make_shared<PrivateBus>(folder / "bus");
         if (bus->running()) {
             address = bus->address();
             bus->stop();
         }
         return bus;
     }},
    {"ABusThatAnswersTheLoginOnly",
     [](const fs::path& folder, std::string& address) {
         auto bus = std::make_shared<ScriptedBus>(folder / "bus", std::vector<ScriptedBus::Answer>{},
                                                  ScriptedBus::Answer::login);
         if (bus->listening()) address = bus->address();
         return bus;
     }},
};

class SessionBusProbeHungBuses : public ::testing::TestWithParam<HungBus> {};

TEST_P(SessionBusProbeHungBuses, CallsABusThatDoesNotAnswerInTimeSilent) {
    TempFolder folder;
    std::string address;
    const std::shared_ptr<void> bus = GetParam().make(folder.path(), address);
    REQUIRE_COMPONENT(!address.empty(), "no bus to probe (dbus-daemon missing?)");
    EXPECT_EQ(SessionBusProbe::probe(address, 200ms), Outcome::silent);
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionBusProbeHungBuses, ::testing::ValuesIn(kHungBuses),
                         [](const ::testing::TestParamInfo<HungBus>& testCase) { return testCase.param.name; });

TEST(SessionBusProbe, ABusThatAnswersWithinTheDeadlineAnswered) {
    TempFolder folder;
    PrivateBus daemon(folder / "daemon");
    REQUIRE_COMPONENT(daemon.running(), "no dbus-daemon");
    EXPECT_EQ(SessionBusProbe::probe(daemon.address(), kLongDeadline), Outcome::answered);

    // A bus that takes the connection and answers only after the probe waited for it.
    ScriptedBus slow(folder / "slow", {ScriptedBus::Answer::hello}, ScriptedBus::Answer::nothing);
    ASSERT_TRUE(slow.listening());
    slow.hold(true);
    std::future<Outcome> probed =
        std::async(std::launch::async, [&] { return SessionBusProbe::probe(slow.address(), kLongDeadline); });
    ASSERT_TRUE(eventually([&] { return slow.connections() == 1; })) << "the probe never connected";
    EXPECT_NE(probed.wait_for(0s), std::future_status::ready) << "the probe is waiting for the answer";
    slow.hold(false);
    EXPECT_EQ(probed.get(), Outcome::answered);
}

// Where nothing can answer, the probe says so at once: with a deadline of a
// minute, any wait would end as silent.
TEST(SessionBusProbe, CallsWhatCannotBeReachedUnreachableAtOnce) {
    TempFolder folder;
    TempFolder::write(folder / "not-a-socket", "");
    const std::string addresses[] = {
        "",
        "unix:path=" + (folder / "nobody-listens").string(),
        "unix:path=" + (folder / "not-a-socket").string(),
        std::string(kHiddenSessionBus),
        "no-such-transport:key=value",
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        EXPECT_EQ(SessionBusProbe::probe(address, kLongDeadline), Outcome::unreachable);
    }
}

// Where the environment names the bus, and whether it answers.
struct NamedBus {
    std::string name;
    enum class Kind { silent, live, none } kind;
    bool byAddress;  // DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus
    Outcome outcome;
};

const NamedBus kNamedBuses[] = {
    {"ASilentBusByAddress", NamedBus::Kind::silent, true, Outcome::silent},
    {"ASilentBusInTheRuntimeFolder", NamedBus::Kind::silent, false, Outcome::silent},
    {"ALiveBus", NamedBus::Kind::live, true, Outcome::answered},
    {"NoBus", NamedBus::Kind::none, true, Outcome::unreachable},
};

class SessionBusProbeHiding : public ::testing::TestWithParam<NamedBus> {};

// A silent bus is hidden, in one log line: every client made afterwards, in
// this process or a child, fails at once as without a bus; Korvid's own
// parts find none. A bus that answers, or none, is left as it is, unlogged.
TEST_P(SessionBusProbeHiding, HidesASilentBusFromTheProcessAndItsChildren) {
    const NamedBus& named = GetParam();
    TempFolder folder;
    std::optional<SilentBus> silent;
    std::optional<PrivateBus> live;
    if (named.kind == NamedBus::Kind::silent) silent.emplace(folder / "bus");
    if (named.kind == NamedBus::Kind::live) {
        live.emplace(folder / "bus");
        REQUIRE_COMPONENT(live->running(), "no dbus-daemon");
    }
    const std::string address = "unix:path=" + (folder / "bus").string();
    EnvironmentChange environment;
    environment.set("DBUS_SESSION_BUS_ADDRESS", named.byAddress ? std::optional(address) : std::nullopt);
    environment.set("XDG_RUNTIME_DIR", folder.path().string());
    LogCapture logs;

    EXPECT_EQ(SessionBusProbe::hideIfSilent(200ms), named.outcome);

    const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::vector<std::string> lines = logs.messages("app");
    if (named.outcome != Outcome::silent) {
        EXPECT_EQ(now ? std::optional<std::string>(now) : std::nullopt,
                  named.byAddress ? std::optional(address) : std::nullopt);
        EXPECT_EQ(sessionBusAddress(), address);
        EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
        return;
    }
    EXPECT_EQ(now ? std::string(now) : std::string(), kHiddenSessionBus);
    EXPECT_EQ(sessionBusAddress(), "") << "Korvid's own parts find no bus";
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "The session bus " + address +
                            " did not answer within 200 ms; running without it: calendars, the notification mirror and "
                            "media players are unavailable");

    // sd-bus in this process: the connection fails as it is made.
    sd_bus* bus = nullptr;
    EXPECT_LT(sd_bus_open_user(&bus), 0);
    sd_bus_close_unref(bus);
    // libdbus in a child: it ends at once, with an error.
    if (TestComponents::findProgram("dbus-send")) {
        TestProcess child({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                           "/org/freedesktop/DBus", "org.freedesktop.DBus.GetId"},
                          {});
        ASSERT_TRUE(child.started());
        const std::optional<int> status = child.wait(kLongDeadline);
        ASSERT_TRUE(status) << "the child waited for the hidden bus";
        EXPECT_NE(*status, 0);
    }
    EXPECT_EQ(silent->connections(), 1) << "only the probe reached the silent bus";
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionBusProbeHiding, ::testing::ValuesIn(kNamedBuses),
                         [](const ::testing::TestParamInfo<NamedBus>& testCase) { return testCase.param.name; });

}  // namespace
