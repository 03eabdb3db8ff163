// The clipboard emptied at screen lock when the screen saver says so on a
// private session bus (the real session's logind and screen saver are never
// reached).

#include "Platform/Linux/LogindSessionEvents.h"
#include "tests/Services/Clipboard/ClipboardTestSupport.h"
#include "tests/TestComponents.h"
#include "tests/nowplaying/TestProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace {

using namespace std::chrono_literals;
using namespace ClipboardTesting;

TEST(ClipboardSessionBusTest, ScreenSaverActivationClearsTheClipboardWhenAsked) {
    REQUIRE_COMPONENT(TestComponents::findProgram("dbus-daemon") && TestComponents::findProgram("dbus-send"),
                      "needs dbus-daemon and dbus-send (scripts/setup installs them)");
    TestProcess bus({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"}, {});
    const auto address = bus.readLine(30s);
    ASSERT_TRUE(address && !address->empty());
    // Both buses are the private one: nothing of the machine's is reached.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address->c_str(), 1);

    ClipboardFixture fixture;
    fixture.shelf.settings.clipboardClearOnLock.set(true);
    LogindSessionEvents events(fixture.shelf.queue);
    ASSERT_TRUE(events.isListeningToSessionBus());
    ClipboardService service({fixture.shelf.queue, fixture.shelf.settings, fixture.pasteboard, events, fixture.paste,
                              [] { return false; }, [] { return std::optional<std::string>(); },
                              fixture.shelf.support.path()});
    service.start();
    PasteboardContents contents;
    contents.text = "secret";
    fixture.pasteboard.set(contents);

    const auto sent = runProgram({"dbus-send", "--session", "--type=signal", "/org/freedesktop/ScreenSaver",
                                  "org.freedesktop.ScreenSaver.ActiveChanged", "boolean:true"},
                                 {{"DBUS_SESSION_BUS_ADDRESS", *address}}, 30s);
    ASSERT_TRUE(sent && sent->status == 0);
    EXPECT_TRUE(fixture.shelf.queue.runUntil([&] { return fixture.pasteboard.contents().isEmpty(); }, 20.0));
    // The history is not touched by the clear, and the clear is quiet.
    EXPECT_TRUE(service.entries().value().empty());
    EXPECT_EQ(service.quietChangeCounts().size(), 1u);
    service.stop();
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

}  // namespace
