// The notification mirror over a scripted bus on a virtual clock: scans,
// repeats, the recent list, the wing, refusal, loss, switching off, opening.
#include "Platform/Fake/FakeNotificationBus.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/LogCapture.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Notifications/NotificationMirrorService.h"
#include "Services/Notifications/NotificationsModule.h"
#include "Services/Permissions/Permissions.h"
#include "Platform/Fake/FakePrivacyAccess.h"
#include "Settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

NotificationCall call(std::string app, std::string summary, std::string body = {},
                      std::optional<std::string> entry = std::nullopt) {
    NotificationCall c;
    c.appName = std::move(app);
    c.summary = std::move(summary);
    c.body = std::move(body);
    c.desktopEntry = std::move(entry);
    return c;
}

class NotificationMirrorTest : public ::testing::Test {
protected:
    NotificationMirrorTest() {
        settings.notificationMirror.set(true);
        service = std::make_unique<NotificationMirrorService>(
            NotificationMirrorService::Backends{bus, queue, settings, center, workspace});
    }
    ~NotificationMirrorTest() override {
        service.reset();
        std::filesystem::remove_all(support);
    }

    std::vector<std::string> titles() const {
        std::vector<std::string> result;
        for (const auto& e : service->recent.value()) result.push_back(e.notification.title);
        return result;
    }
    LiveActivityRef wing() const { return center.activity("notification"); }

    std::filesystem::path support = std::filesystem::temp_directory_path() / ("mirror-" + std::to_string(::getpid()));
    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, support};
    LiveActivityCenter center{queue};
    FakeWorkspace workspace;
    FakeNotificationBus bus;
    std::unique_ptr<NotificationMirrorService> service;
};

TEST_F(NotificationMirrorTest, ACallIsMirroredOnceAsEntryAndWing) {
    service->refresh();
    ASSERT_TRUE(service->running.value());
    bus.send(call("Mail", "Lunch", "See you at <b>noon</b>"));
    queue.advance(0.149);
    EXPECT_TRUE(service->recent.value().empty());
    queue.advance(0.001);
    ASSERT_EQ(service->recent.value().size(), 1u);
    const auto& n = service->recent.value()[0].notification;
    EXPECT_EQ(n.app, "Mail");
    EXPECT_EQ(n.title, "Lunch");
    EXPECT_EQ(n.subtitle, std::nullopt);
    EXPECT_EQ(n.body, "See you at noon");
    EXPECT_EQ(service->recent.value()[0].date, queue.now());

    ASSERT_NE(wing(), nullptr);
    EXPECT_EQ(wing()->sectionID, "notifications");
    EXPECT_EQ(wing()->trailingContent(), WingContent::text("Lunch: See you at noon", WingTint::primaryText()));
    EXPECT_EQ(wing()->leadingContent(), WingContent::icon("bell.fill", WingTint::accent()));
    EXPECT_GE(wing()->wingWidth, 60);
    EXPECT_LE(wing()->wingWidth, 140);
    EXPECT_EQ(center.queue().entries().front().priority, 80);
    queue.advance(5.9);
    EXPECT_NE(wing(), nullptr);
    queue.advance(0.2);
    EXPECT_EQ(wing(), nullptr);

    // The same content again within 30 s is a repeat; later it is new.
    bus.send(call("Mail", "Lunch", "See you at noon"));
    queue.advance(1);
    EXPECT_EQ(service->recent.value().size(), 1u);
    queue.advance(40);
    bus.send(call("Mail", "Lunch", "See you at noon"));
    queue.advance(1);
    EXPECT_EQ(service->recent.value().size(), 2u);
    EXPECT_NE(service->recent.value()[0].id, service->recent.value()[1].id);
}

TEST_F(NotificationMirrorTest, CallsCloseTogetherFormOneScanAndTheListKeepsTwenty) {
    service->refresh();
    bus.send(call("A", "first"));
    queue.advance(0.1);
    bus.send(call("B", "second"));
    queue.advance(0.1);  // the first scan was pushed back by the second call
    EXPECT_TRUE(service->recent.value().empty());
    queue.advance(0.05);
    EXPECT_EQ(titles(), (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(wing()->trailingContent(), WingContent::text("second", WingTint::primaryText()));

    for (int i = 0; i < 25; ++i) {
        bus.send(call("A", "n" + std::to_string(i)));
        queue.advance(1);
    }
    ASSERT_EQ(titles().size(), 20u);
    EXPECT_EQ(titles().front(), "n24");
    EXPECT_EQ(titles().back(), "n5");
}

TEST_F(NotificationMirrorTest, SwitchingOffStopsEverythingIncludingAPendingScan) {
    service->refresh();
    service->refresh();  // already watching: nothing restarts
    EXPECT_EQ(bus.starts, 1);
    bus.send(call("Mail", "in flight"));
    settings.notificationMirror.set(false);
    service->refresh();
    EXPECT_FALSE(service->running.value());
    EXPECT_EQ(bus.stops, 1);
    bus.sendEvenWhenStopped(call("Mail", "late"));
    queue.advance(5);
    EXPECT_TRUE(service->recent.value().empty());
    EXPECT_EQ(wing(), nullptr);

    // The module re-evaluates on activation and deactivation alike.
    settings.notificationMirror.set(true);
    NotificationsModule module(service.get());
    module.setActive(false);
    EXPECT_TRUE(service->running.value());
}

// The bus delivers on its own thread: calls and a loss can be on their way to
// the main queue when the service goes.
TEST_F(NotificationMirrorTest, CallsStillOnTheirWayWhenTheServiceGoesAreDropped) {
    service->refresh();
    bus.send(call("Mail", "queued"));
    bus.lose();
    service.reset();
    bus.sendEvenWhenStopped(call("Mail", "in flight"));
    queue.advance(5);
    EXPECT_EQ(wing(), nullptr);
}

// Each refresh reads the accessibility trust again, so the mirror and the
// permissions agree on it.
TEST_F(NotificationMirrorTest, ARefreshReadsTheTrustAgain) {
    FakePrivacyAccess access;
    access.accessibilityAccess = SessionAccess::notGranted;
    Permissions permissions(access, defaults, queue);
    FakeNotificationBus ownBus;
    NotificationMirrorService mirror({ownBus, queue, settings, center, workspace, &permissions});
    ASSERT_FALSE(permissions.accessibilityGranted.value());
    access.accessibilityAccess = SessionAccess::granted;
    mirror.refresh();
    EXPECT_TRUE(permissions.accessibilityGranted.value());
}

TEST_F(NotificationMirrorTest, ARefusedOrLostBusIsReported) {
    LogCapture log;
    bus.refusal = "Rejected send message";
    service->refresh();
    EXPECT_FALSE(service->running.value());
    EXPECT_EQ(service->refusal.value(), "Rejected send message");
    const auto messages = log.messages("app");
    EXPECT_NE(std::find(messages.begin(), messages.end(), "notifications: BecomeMonitor failed: Rejected send message"),
              messages.end());

    bus.refusal.reset();
    service->refresh();
    EXPECT_TRUE(service->running.value());
    EXPECT_EQ(service->refusal.value(), std::nullopt);
    bus.lose();
    queue.runDue();
    EXPECT_FALSE(service->running.value());
    service->refresh();  // tries again
    EXPECT_TRUE(service->running.value());
    EXPECT_EQ(bus.starts, 3);
}

TEST_F(NotificationMirrorTest, OnlyAnInstalledEntryWithAPlainIdNamesAndOpensTheApplication) {
    DesktopEntry mail;
    mail.id = "org.example.Mail";
    mail.name = "Example Mail";
    mail.icon = "mail-client";
    mail.path = "/usr/share/applications/org.example.Mail.desktop";
    workspace.install(mail);
    DesktopEntry sneaky = mail;
    sneaky.id = "../x";
    workspace.install(sneaky);  // a workspace that would answer anything
    service->refresh();
    NotificationCall gtk = call("", "Build done", "", "org.example.Mail");
    gtk.kind = NotificationCall::Kind::gtk;
    bus.send(gtk);
    bus.send(call("../x", "Pwned", "body", "../x"));
    NotificationCall themed = call("Chat", "Ping");
    themed.appIcon = "chat-icon";
    bus.send(themed);
    NotificationCall pathIcon = call("Other", "Pong");
    pathIcon.appIcon = "/tmp/evil.png";
    bus.send(pathIcon);
    queue.advance(1);
    const auto& recent = service->recent.value();
    ASSERT_EQ(recent.size(), 4u);
    EXPECT_EQ(recent[3].notification.app, "Example Mail");
    EXPECT_EQ(recent[3].icon, "mail-client");
    EXPECT_EQ(recent[2].notification.app, "../x");
    EXPECT_EQ(recent[2].applicationID, std::nullopt);
    EXPECT_EQ(recent[1].icon, "chat-icon");
    EXPECT_EQ(recent[0].icon, std::nullopt);
    EXPECT_EQ(center.activity("notification")->leadingContent(), WingContent::icon("bell.fill", WingTint::accent()));

    service->open(recent[2]);
    service->open(recent[1]);
    EXPECT_TRUE(workspace.launchedApplications.empty());
    service->open(recent[3]);
    EXPECT_EQ(workspace.launchedApplications, std::vector<std::string>{"org.example.Mail"});
}

}  // namespace
