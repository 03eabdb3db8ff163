// The notifications section over the mirror service with a scripted bus.

#include "Features/Notifications/NotificationViews.h"
#include "Platform/Fake/FakeNotificationBus.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Notifications/NotificationMirrorService.h"
#include "Settings/SettingsStore.h"
#include "UI/Components/EmptyStateView.h"
#include "UI/Components/ToolbarTextButton.h"
#include "Services/Island/FeatureRegistry.h"
#include "tests/UI/Gallery/SectionGallery.h"
#include "tests/UI/RenderSupport.h"

#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

NotificationCall call(std::string app, std::string summary, std::string body = {}) {
    NotificationCall c;
    c.appName = std::move(app);
    c.summary = std::move(summary);
    c.body = std::move(body);
    return c;
}

class NotificationViewTest : public ::testing::Test {
protected:
    NotificationViewTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~NotificationViewTest() override {
        view.reset();
        QLocale::setDefault(QLocale::system());
        std::filesystem::remove_all(support);
    }
    NotificationListView& make(bool compact) {
        view = std::make_unique<NotificationListView>(service, compact);
        view->resize(compact ? QSize(440, 110) : QSize(600, 260));
        view->show();
        queue.runDue();
        return *view;
    }
    void send(std::vector<NotificationCall> calls) {
        for (auto& c : calls) {
            bus.send(std::move(c));
            queue.advance(1);
        }
    }
    void picture(const std::string& name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        view->layout()->activate();
        RenderSupport::save(RenderSupport::render(*view, Qt::black, 2), name);
    }
    QString emptyTitle() const { return view->emptyState() ? view->emptyState()->title() : QString(); }

    std::filesystem::path support =
        std::filesystem::temp_directory_path() / ("notification-views-" + std::to_string(::getpid()));
    VirtualMainQueue queue;
    ScopedShared<MainQueue> queueShared{queue};
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, support};
    ScopedShared<SettingsStore> settingsShared{settings};
    LiveActivityCenter center{queue};
    FakeWorkspace workspace;
    FakeNotificationBus bus;
    NotificationMirrorService service{NotificationMirrorService::Backends{bus, queue, settings, center, workspace}};
    std::unique_ptr<NotificationListView> view;
};

TEST_F(NotificationViewTest, TheListExplainsWhyItIsEmpty) {
    // Off wins over a refusal and over entries.
    settings.notificationMirror.set(true);
    service.refresh();
    send({call("Mail", "Lunch")});
    settings.notificationMirror.set(false);
    bus.refusal = "Rejected";
    make(true);
    EXPECT_EQ(emptyTitle(), "Notifications mirror is off");
    picture("notifications-off");

    settings.notificationMirror.set(true);
    queue.runDue();  // the view refreshes the mirror when shown; here the setting change rebuilds it
    service.refresh();
    queue.runDue();
    EXPECT_EQ(emptyTitle(), "Can\u2019t watch notifications");
    picture("notifications-refused");

    bus.refusal.reset();
    service.refresh();
    service.recent.set({});
    queue.runDue();
    EXPECT_EQ(emptyTitle(), "No notifications yet");
    EXPECT_TRUE(service.running.value());
}

TEST_F(NotificationViewTest, CompactShowsTwoNewestAndFullListsAllWithClear) {
    settings.notificationMirror.set(true);
    service.refresh();
    send({call("Mail", "One", "first body"), call("Chat", "Two"), call("Mail", "Three", "third body"),
          call("", "Four", "no app"), call("Mail", "Five", "See you at noon")});
    make(true);
    auto rows = view->rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title, "Five");
    EXPECT_EQ(rows[0].detail, QString::fromUtf8("Mail \u00b7 See you at noon"));
    EXPECT_EQ(rows[1].detail, "no app");
    EXPECT_FALSE(view->showsHeader());
    picture("notifications-compact");

    make(false);
    rows = view->rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3].detail, "Chat");
    EXPECT_EQ(rows[4].title, "One");
    EXPECT_FALSE(rows[4].time.isEmpty());
    EXPECT_TRUE(view->showsHeader());
    picture("notifications-full");

    // Clear empties the list; the same content still on its way is not listed again.
    auto* clear = view->findChild<ToolbarTextButton*>();
    ASSERT_NE(clear, nullptr);
    clear->click();
    queue.runDue();
    EXPECT_EQ(emptyTitle(), "No notifications yet");
    send({call("Mail", "Five", "See you at noon")});
    EXPECT_TRUE(view->rows().empty());
}

// The section as the island shows it, at every size: off, and a list of
// notifications with long summaries and bodies.
TEST_F(NotificationViewTest, GalleryFitsEveryIslandSize) {
    FeatureRegistry registry(FeatureRegistry::makeModules());
    NotificationViews::registerViews(registry, service);
    SectionGallery gallery({registry, center, queue, settings, [this] { queue.runDue(); }});
    const auto shoot = [&](const std::string& name) { gallery.expectFits("notifications", name); };
    shoot("notifications-off");
    settings.notificationMirror.set(true);
    service.refresh();
    send({call("Mail", "Lunch on Friday?",
               "Are you free for lunch on Friday? The new place by the river has a terrace."),
          call("Calendar", "Design review with the product team and the external agency in ten minutes"),
          call("Chat", "Alex",
               "Did you see the figures for the third quarter? We need to talk before the board meeting."),
          call("A Messenger With A Long Name", "Someone", "ok"), call("Downloads", "Download finished", "report.pdf"),
          call("Mail", "Newsletter",
               "This week: ten ways to keep your desk tidy, and why it matters more than you think.")});
    shoot("notifications-list");
}

}  // namespace
