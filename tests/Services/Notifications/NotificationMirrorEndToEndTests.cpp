// The notification mirror watching a private session bus, with dbusmock's
// notification daemon answering notify-send and gdbus sending GNOME
// applications' AddNotification calls.
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/SessionNotificationBus.h"
#include "Platform/Linux/XdgWorkspace.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Notifications/NotificationMirrorService.h"
#include "Settings/SettingsStore.h"
#include "tests/TestComponents.h"
#include "tests/nowplaying/TestProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Environment = std::map<std::string, std::optional<std::string>>;

// Looks applications up in the test's folder and records launches.
class RecordingWorkspace final : public Workspace {
public:
    explicit RecordingWorkspace(fs::path data) : applications_({std::move(data)}) {}
    std::optional<DesktopEntry> application(std::string_view id) override { return applications_.application(id); }
    bool launchApplication(const DesktopEntry& entry) override {
        launched.push_back(entry.path.string());
        return true;
    }
    std::vector<std::string> launched;

private:
    XdgWorkspace applications_;
};

TEST(NotificationMirrorEndToEndTest, NotificationsOnAPrivateSessionBusAreMirrored) {
    std::string missing;
    for (const char* program : {"dbus-run-session", "notify-send", "gdbus", "/usr/bin/python3"})
        if (!TestComponents::findProgram(program) && !fs::exists(program)) missing += std::string(" ") + program;
    if (!missing.empty() || runProgram({"/usr/bin/python3", "-c", "import dbusmock"}, {}, 30s)->status != 0)
        missing += " python3-dbusmock";
    REQUIRE_COMPONENT(missing.empty(), "needs the Debian packages that scripts/setup installs; missing:" + missing);

    const fs::path folder = fs::temp_directory_path() / ("korvid-mirror-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "data/applications");
    std::ofstream(folder / "data/applications/org.example.Builder.desktop")
        << "[Desktop Entry]\nType=Application\nName=Example Builder\nIcon=builder-icon\nExec=true\n";

    TestProcess bus(
        {"dbus-run-session", "--", "sh", "-c", "printf '%s\\n' \"$DBUS_SESSION_BUS_ADDRESS\"; exec cat >/dev/null"},
        {});
    const auto address = bus.readLine(30s);
    ASSERT_TRUE(address && !address->empty());
    const Environment environment{{"DBUS_SESSION_BUS_ADDRESS", *address}};
    TestProcess daemon({"/usr/bin/python3", "-m", "dbusmock", "--session", "-t", "notification_daemon"}, environment);
    bool daemonUp = false;
    for (int i = 0; i < 150 && !daemonUp; ++i) {
        auto owner = runProgram(
            {"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
             "--method", "org.freedesktop.DBus.NameHasOwner", "org.freedesktop.Notifications"},
            environment, 30s);
        daemonUp = owner && owner->output.find("true") != std::string::npos;
        if (!daemonUp) std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(daemonUp);

    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    SettingsStore settings(defaults, folder / "support");
    settings.notificationMirror.set(true);
    LiveActivityCenter center(queue);
    RecordingWorkspace workspace(folder / "data");
    SessionNotificationBus notifications(*address);
    NotificationMirrorService mirror({notifications, queue, settings, center, workspace});
    mirror.refresh();
    ASSERT_TRUE(mirror.running.value()) << mirror.refusal.value().value_or("");
    EXPECT_EQ(mirror.refusal.value(), std::nullopt);

    // Waits (in real time) for the calls to arrive, then lets the scan run.
    const auto arrived = [&](size_t count) {
        const bool ok = queue.runUntil(
            [&] {
                queue.advance(0.2);
                return mirror.recent.value().size() >= count;
            },
            30);
        return ok;
    };

    ASSERT_TRUE(runProgram({"notify-send", "-a", "Mail", "Lunch", "See you at noon"}, environment, 30s));
    ASSERT_TRUE(arrived(1));
    const auto& first = mirror.recent.value()[0].notification;
    EXPECT_EQ(first.app, "Mail");
    EXPECT_EQ(first.title, "Lunch");
    EXPECT_EQ(first.subtitle, std::nullopt);
    EXPECT_EQ(first.body, "See you at noon");
    ASSERT_NE(center.activity("notification"), nullptr);
    EXPECT_EQ(center.activity("notification")->trailingContent(),
              WingContent::text("Lunch: See you at noon", WingTint::primaryText()));
    EXPECT_GE(center.activity("notification")->wingWidth, 60);
    EXPECT_LE(center.activity("notification")->wingWidth, 140);

    // A GNOME application: its installed entry names it.
    ASSERT_TRUE(runProgram({"gdbus", "call", "--session", "--dest", "org.gtk.Notifications", "--object-path",
                            "/org/gtk/Notifications", "--method", "org.gtk.Notifications.AddNotification",
                            "org.example.Builder", "build-1", "{'title': <'Build done'>, 'body': <'All green'>}"},
                           environment, 30s));
    ASSERT_TRUE(arrived(2));
    EXPECT_EQ(mirror.recent.value()[0].notification.app, "Example Builder");
    EXPECT_EQ(mirror.recent.value()[0].icon, "builder-icon");
    mirror.open(mirror.recent.value()[0]);
    ASSERT_EQ(workspace.launched.size(), 1u);
    EXPECT_EQ(workspace.launched[0], (folder / "data/applications/org.example.Builder.desktop").string());

    // A name that is a path launches nothing.
    ASSERT_TRUE(runProgram({"notify-send", "-a", "../x", "-h", "string:desktop-entry:../x", "Sneaky", "text"},
                           environment, 30s));
    ASSERT_TRUE(arrived(3));
    EXPECT_EQ(mirror.recent.value()[0].notification.app, "../x");
    mirror.open(mirror.recent.value()[0]);
    EXPECT_EQ(workspace.launched.size(), 1u);

    // Off: later calls add nothing.
    settings.notificationMirror.set(false);
    mirror.refresh();
    EXPECT_FALSE(mirror.running.value());
    ASSERT_TRUE(runProgram({"notify-send", "-a", "Mail", "Later", "ignored"}, environment, 30s));
    queue.runUntil(
        [&] {
            queue.advance(0.2);
            return false;
        },
        1.0);
    EXPECT_EQ(mirror.recent.value().size(), 3u);

    daemon.closeInput();
    bus.closeInput();
    bus.wait(30s);
    fs::remove_all(folder);
}

}  // namespace
