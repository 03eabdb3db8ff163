// The home section over the stand-in services, on a virtual clock.

#include "Features/Home/HomeView.h"
#include "Features/Home/HomeViews.h"
#include "IslandCore/Home/HomeSupport.h"
#include "Island/WidgetView.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Calendar/CalendarService.h"
#include "Services/Home/HomeModule.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Utilities/BatteryService.h"
#include "Services/Utilities/DownloadsService.h"
#include "Services/Utilities/KeepAwakeService.h"
#include "Services/Utilities/WeatherService.h"
#include "Settings/SettingsStore.h"
#include "UI/Components/SymbolView.h"
#include "UI/Components/ToolbarTextButton.h"
#include "UI/DesignTokens.h"
#include "Services/Island/LiveActivityCenter.h"
#include "tests/UI/Gallery/SectionGallery.h"
#include "tests/UI/RenderSupport.h"

#include <QLabel>

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

namespace {

const QColor kOrange(255, 149, 0);

class HomeViewTest : public ::testing::Test {
protected:
    ~HomeViewTest() override {
        view.reset();
        std::filesystem::remove_all(support);
        battery().reading.set(std::nullopt);
        calendar().access.set(CalendarService::Access::unknown);
        calendar().events.set({});
    }

    // The stand-ins without a battery or a calendar server, their values set by each test.
    static BatteryService& battery() { return BatteryService::unavailable(); }
    static CalendarService& calendar() { return CalendarService::unavailable(); }
    HomeServices services() {
        return {calendar(),
                battery(),
                workspace,
                WeatherService::unavailable(),
                DownloadsService::unavailable(),
                KeepAwakeService::unavailable()};
    }

    HomeView& make(bool large) {
        view = std::make_unique<HomeView>(services(), large);
        view->resize(large ? 600 : 440, large ? 250 : 104);
        view->show();
        queue.runDue();
        return *view;
    }

    AgendaEvent event(const std::string& title, double startSeconds, double lengthMinutes) {
        AgendaEvent e;
        e.id = e.title = title;
        e.start = queue.now().adding(startSeconds);
        e.end = e.start.adding(lengthMinutes * 60);
        e.color = {0.2, 0.5, 1.0};
        return e;
    }
    void show(std::vector<AgendaEvent> events) {
        calendar().access.set(CalendarService::Access::granted);
        calendar().events.set(std::move(events));
        queue.runDue();
    }
    QColor batteryColor() const { return view->batteryText()->palette().color(QPalette::WindowText); }

    // 2026-03-03 09:41:30 UTC.
    VirtualMainQueue queue{Date::fromSecondsSince1970(1772530890.0)};
    ScopedShared<MainQueue> queueShared{queue};
    // The full view's keep-awake chips and weather badge read the settings.
    std::filesystem::path support =
        std::filesystem::temp_directory_path() / ("home-view-" + std::to_string(::getpid()));
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, support};
    ScopedShared<SettingsStore> settingsShared{settings};
    FakeWorkspace workspace;
    std::unique_ptr<HomeView> view;
};

TEST_F(HomeViewTest, BatteryLabelFollowsTheReading) {
    make(false);
    EXPECT_FALSE(view->battery()->isVisible());  // no battery, no gap

    const struct {
        int64_t percent;
        bool onAC;
        const char* symbol;
        QColor color;
    } cases[] = {
        {12, false, "battery.0percent", kOrange},
        {13, false, "battery.25percent", kOrange},
        {21, false, "battery.25percent", DesignTokens::Palette::secondaryText},
        {88, false, "battery.100percent", DesignTokens::Palette::secondaryText},
        {5, true, "battery.100percent.bolt", DesignTokens::Palette::secondaryText},
    };
    for (const auto& c : cases) {
        battery().reading.set(BatteryReading{c.percent, c.onAC, c.onAC});
        queue.runDue();
        EXPECT_TRUE(view->battery()->isVisible());
        EXPECT_EQ(view->batterySymbol()->name(), c.symbol) << c.percent;
        EXPECT_EQ(view->batterySymbol()->color(), c.color) << c.percent;
        EXPECT_EQ(batteryColor(), c.color) << c.percent;
        EXPECT_EQ(view->batteryText()->text(), QString::number(c.percent) + QLatin1Char('%'));
    }
    battery().reading.set(std::nullopt);
    queue.runDue();
    EXPECT_FALSE(view->battery()->isVisible());
}

TEST_F(HomeViewTest, ClockAndDateFollowTheMinute) {
    make(false);
    EXPECT_EQ(view->clock()->text().toStdString(), HomeSupport::clockText(queue.now()));
    EXPECT_EQ(view->date()->text().toStdString(), HomeSupport::dateText(queue.now()));
    EXPECT_EQ(view->clock()->font().pixelSize(), DesignTokens::Typography::displaySmall().pixelSize());
    const QString before = view->clock()->text();
    queue.advance(30);  // the start of 09:42
    EXPECT_NE(view->clock()->text(), before);
    EXPECT_EQ(view->clock()->text().toStdString(), HomeSupport::clockText(queue.now()));

    HomeView large(services(), true);
    EXPECT_EQ(large.clock()->font().pixelSize(), DesignTokens::Typography::display().pixelSize());
}

TEST_F(HomeViewTest, TheNextMeetingNeedsAccessAndAnUpcomingEvent) {
    make(false);
    calendar().events.set({event("Standup", 30, 15)});
    queue.runDue();
    EXPECT_FALSE(view->eventRow()->isVisible());  // access not decided
    calendar().access.set(CalendarService::Access::denied);
    queue.runDue();
    EXPECT_FALSE(view->eventRow()->isVisible());

    AgendaEvent allDay = event("Holiday", -3600, 24 * 60);
    allDay.isAllDay = true;
    show({allDay});
    EXPECT_FALSE(view->eventRow()->isVisible());

    const struct {
        double start;
        const char* time;
    } cases[] = {{-600, "now"}, {30, "in 1 min"}, {61 * 60, "in 1 h 1 min"}, {120 * 60, "in 2 h"}};
    for (const auto& c : cases) {
        show({allDay, event("Later", c.start + 3 * 3600, 30), event("Review", c.start, 30)});
        EXPECT_TRUE(view->eventRow()->isVisible());
        EXPECT_EQ(view->eventTitle()->text(), QStringLiteral("Review"));
        EXPECT_EQ(view->eventTime()->text(), QString::fromUtf8(c.time));
    }
}

TEST_F(HomeViewTest, JoinAppearsWithAMeetingLinkAndOpensIt) {
    make(false);
    show({event("Planning", 300, 30)});
    EXPECT_FALSE(view->joinButton()->isVisible());

    AgendaEvent meeting = event("Planning", 300, 30);
    meeting.notes = "Agenda first. Join at https://acme.zoom.us/j/99887766 (passcode in chat).";
    show({meeting});
    ASSERT_TRUE(view->joinButton()->isVisible());
    view->joinButton()->click();
    EXPECT_EQ(workspace.openedURLs, std::vector<std::string>{"https://acme.zoom.us/j/99887766"});
}

TEST_F(HomeViewTest, OnlyTheFullViewEndsWithDownloadsAndKeepAwake) {
    make(false);
    EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("downloadsSummary")), nullptr);
    EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("keepAwakeStrip")), nullptr);
    make(true);
    EXPECT_NE(view->findChild<QWidget*>(QStringLiteral("downloadsSummary")), nullptr);
    EXPECT_NE(view->findChild<QWidget*>(QStringLiteral("keepAwakeStrip")), nullptr);
}

TEST_F(HomeViewTest, Pictures) {
    battery().reading.set(BatteryReading{85, false, false});
    AgendaEvent meeting = event("Design review with the platform team", 25 * 60, 30);
    meeting.url = URL::parse("https://meet.google.com/abc-defg-hij");
    show({meeting});
    for (const bool large : {false, true}) {
        make(large);
        RenderSupport::save(RenderSupport::render(*view, Qt::black, 2), large ? "home-full" : "home-expanded");
    }
    battery().reading.set(BatteryReading{9, false, false});
    show({event("Standup", -120, 15)});
    make(false);
    RenderSupport::save(RenderSupport::render(*view, Qt::black, 2), "home-expanded-low-battery");

    // The top row's texts share a baseline: the lowest ink of each text's
    // first character (a digit or a capital, no descender) is on one row.
    const QImage image = RenderSupport::render(*view, Qt::black, 1);
    const auto inkBottom = [&](const QLabel* l) {
        const QPoint origin = l->mapTo(view.get(), QPoint(0, 0));
        int bottom = -1;
        for (int y = origin.y(); y < origin.y() + l->height(); ++y)
            for (int x = origin.x(); x < origin.x() + 6; ++x)
                if (qGray(image.pixel(x, y)) > 60) bottom = y;
        return bottom;
    };
    EXPECT_GT(inkBottom(view->clock()), 0);
    EXPECT_NEAR(inkBottom(view->date()), inkBottom(view->clock()), 1);
    EXPECT_NEAR(inkBottom(view->batteryText()), inkBottom(view->clock()), 1);
}

TEST_F(HomeViewTest, TheFactoryBuildsTheExpandedAndFullViews) {
    FeatureRegistry registry({std::make_shared<HomeModule>()});
    HomeViews::registerFactory(registry, services());
    auto module = registry.module("home");
    ASSERT_TRUE(module);
    EXPECT_EQ(module->systemImage(), "house.fill");
    auto expanded = module->expandedView();
    auto full = module->fullView();
    auto* expandedView = dynamic_cast<HomeView*>(static_cast<WidgetView*>(expanded.get())->widget());
    auto* fullView = dynamic_cast<HomeView*>(static_cast<WidgetView*>(full.get())->widget());
    ASSERT_NE(expandedView, nullptr);
    ASSERT_NE(fullView, nullptr);
    EXPECT_FALSE(expandedView->isLarge());
    EXPECT_TRUE(fullView->isLarge());
}

}  // namespace

// The section as the island shows it, at every size, with the battery and the
// next meeting (a long title) on show; where the tab row inside leaves too
// little height, the meeting row gives way to the clock.
TEST_F(HomeViewTest, GalleryFitsEveryIslandSize) {
    FeatureRegistry registry(FeatureRegistry::makeModules());
    HomeViews::registerFactory(registry, services());
    LiveActivityCenter center(queue);
    SectionGallery gallery({registry, center, queue, settings, [this] { queue.runDue(); }});
    const auto shoot = [&](const std::string& name) { gallery.expectFits("home", name); };
    shoot("home-quiet");
    battery().reading.set(BatteryReading{64, false, false});
    AgendaEvent call = event("Design review with the product team and the external agency", 20 * 60, 60);
    call.url = URL::parse("https://meet.example.org/abc-defg-hij");
    show({call});
    shoot("home-meeting-soon");
}
