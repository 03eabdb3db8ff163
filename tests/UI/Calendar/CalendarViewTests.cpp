// The calendar section over a calendar service with a scripted store, on a
// virtual clock: prompts, the next event, time texts, the month grid.

#include "Features/Calendar/CalendarViews.h"
#include "Features/Calendar/UserCalendar.h"
#include "Platform/Fake/FakeCalendarStore.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Calendar/CalendarService.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Settings/SettingsStore.h"
#include "UI/Components/ToolbarTextButton.h"
#include "UI/DesignTokens.h"
#include "Services/Island/FeatureRegistry.h"
#include "tests/UI/Gallery/SectionGallery.h"
#include "tests/UI/RenderSupport.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Wednesday 2026-01-14 09:00 UTC.
const Date kNow = Date::fromSecondsSince1970(1768381200.0);

class CalendarViewTest : public ::testing::Test {
protected:
    CalendarViewTest() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        store.calendarList = {{"work", "Work", {0.3, 0.6, 1.0}}};
        service.displayedMonth.set(kNow);
    }
    ~CalendarViewTest() override {
        view.reset();
        QLocale::setDefault(QLocale::system());
        std::filesystem::remove_all(support);
    }

    AgendaEvent event(const std::string& title, double startMinutes, double minutes) {
        AgendaEvent e;
        e.id = e.title = title;
        e.start = kNow.adding(startMinutes * 60);
        e.end = e.start.adding(minutes * 60);
        e.color = {0.3, 0.6, 1.0};
        return e;
    }
    void load(std::vector<AgendaEvent> events) {
        store.events.clear();
        for (auto& e : events) store.events.push_back({"work", std::move(e)});
        service.setActive(true);
        service.reload();
        queue.runDue();
    }
    CalendarSectionView& make(bool full, QSize size) {
        view = std::make_unique<CalendarSectionView>(services(), full, calendar);
        view->resize(size);
        view->show();
        queue.runDue();
        return *view;
    }
    void picture(const std::string& name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        view->layout()->activate();
        RenderSupport::save(RenderSupport::render(*view, Qt::black, 2), name);
    }
    void click(QWidget* widget, QPointF at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        queue.runDue();
    }

    std::filesystem::path support =
        std::filesystem::temp_directory_path() / ("calendar-views-" + std::to_string(::getpid()));
    VirtualMainQueue queue{kNow};
    ScopedShared<MainQueue> queueShared{queue};
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, support};
    LiveActivityCenter center{queue};
    FakeWorkspace workspace;
    FakeCalendarStore store;
    Calendar calendar = Calendar::utc().withFirstWeekday(2);
    int privacyOpened = 0;
    CalendarService service{CalendarService::Backends{store, queue, settings, center, workspace,
                                                      [this] { ++privacyOpened; }, [this] { return calendar; }}};
    CalendarViews::Services services() { return {service, workspace}; }
    std::unique_ptr<CalendarSectionView> view;
};

TEST_F(CalendarViewTest, PromptsFollowAccessAndGiveWayToTheAgenda) {
    store.accessValue = CalendarAccess::unknown;
    load({event("Standup", 30, 15)});
    for (const bool full : {false, true}) {
        make(full, full ? QSize(600, 200) : QSize(440, 70));
        ASSERT_NE(view->prompt(), nullptr);
        EXPECT_EQ(view->prompt()->title(), "See your agenda here");
        EXPECT_EQ(view->prompt()->button()->text(), "Allow Access");
        if (!full) picture("calendar-prompt-unknown");
    }
    view->prompt()->button()->click();
    EXPECT_EQ(store.accessRequests, 1);

    store.accessValue = CalendarAccess::granted;
    service.reload();
    queue.runDue();
    EXPECT_EQ(view->prompt(), nullptr);
    EXPECT_EQ(view->rows().size(), 1u);
    store.accessValue = CalendarAccess::denied;
    service.reload();
    queue.runDue();
    // Off means the calendars could not be reached: no settings page helps, asking again may.
    for (const bool full : {false, true}) {
        make(full, full ? QSize(600, 200) : QSize(440, 70));
        ASSERT_NE(view->prompt(), nullptr);
        EXPECT_EQ(view->prompt()->title(), "Calendar access is off");
        EXPECT_EQ(view->prompt()->button()->text(), "Try Again");
        picture(full ? "calendar-prompt-denied-full" : "calendar-prompt-denied");
    }
    view->prompt()->button()->click();
    EXPECT_EQ(store.accessRequests, 2);
    EXPECT_EQ(privacyOpened, 0);
}

TEST_F(CalendarViewTest, ThePeekShowsTheMeetingUnderWayBeforeTheNextOne) {
    AgendaEvent running = event("Design review", -10, 30);
    running.location = "https://acme.zoom.us/j/42";
    AgendaEvent allHands = event("All hands", -600, 1440);
    allHands.isAllDay = true;
    load({event("Later", 5, 30), running, allHands});
    make(false, QSize(440, 70));
    queue.runDue();
    ASSERT_EQ(view->rows().size(), 1u);
    const CalendarEventRow* row = view->rows()[0];
    EXPECT_EQ(row->titleText(), "Design review");
    EXPECT_TRUE(row->timeText().endsWith(QString::fromUtf8(" \u00b7 now"))) << row->timeText().toStdString();
    ASSERT_NE(row->joinButton(), nullptr);
    picture("calendar-peek-meeting");
    static_cast<QAbstractButton*>(row->joinButton())->click();
    EXPECT_EQ(workspace.openedURLs, std::vector<std::string>{"https://acme.zoom.us/j/42"});

    // Only past and all-day events: the empty state.
    load({event("Done", -120, 30)});
    EXPECT_TRUE(view->showsEmptyState());
    picture("calendar-peek-empty");
}

TEST_F(CalendarViewTest, RowTimeTextsAndTheJoinButton) {
    AgendaEvent soon = event("Soon", 359, 30);
    soon.location = "Room 4";
    AgendaEvent sixHours = event("Six hours", 360, 30);
    sixHours.location = "Room 5";
    AgendaEvent ended = event("Ended", -90, 30);
    ended.location = "https://meet.google.com/abc-defg-hij";
    AgendaEvent allDay = event("Holiday", -540, 1440);
    allDay.isAllDay = true;
    allDay.location = "Home";
    make(true, QSize(600, 200));
    const struct {
        AgendaEvent event;
        const char* time;
        bool join;
    } cases[] = {
        {soon, "2:59\u202fPM \u2013 3:29\u202fPM \u00b7 in 5 h 59 min", false},
        {sixHours, "3:00\u202fPM \u2013 3:30\u202fPM \u00b7 Room 5", false},
        {ended, "7:30\u202fAM \u2013 8:00\u202fAM \u00b7 https://meet.google.com/abc-defg-hij", false},
        {allDay, "All day", false},
    };
    for (const auto& c : cases) {
        CalendarEventRow row(services(), c.event, false, kNow, calendar);
        EXPECT_EQ(row.timeText().toStdString(), c.time) << c.event.title;
        EXPECT_EQ(row.joinButton() != nullptr, c.join) << c.event.title;
    }
    AgendaEvent upcoming = ended;
    upcoming.start = kNow.adding(60);
    upcoming.end = kNow.adding(1800);
    EXPECT_NE(CalendarEventRow(services(), upcoming, false, kNow, calendar).joinButton(), nullptr);

    // A double click opens the calendar application.
    DesktopEntry app;
    app.id = "org.example.Calendar";
    workspace.mimeHandlers["text/calendar"] = app;
    CalendarEventRow row(services(), soon, false, kNow, calendar);
    const QPointF inside(5, 5);
    QMouseEvent single(QEvent::MouseButtonPress, inside, row.mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(&row, &single);
    EXPECT_TRUE(workspace.launchedApplications.empty());  // a single click does nothing
    QMouseEvent twice(QEvent::MouseButtonDblClick, inside, row.mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&row, &twice);
    EXPECT_EQ(workspace.launchedApplications, std::vector<std::string>{"org.example.Calendar"});
}

TEST_F(CalendarViewTest, TheMonthGridStartsOnTheFirstWeekdayAndPagesThroughYears) {
    load({event("Standup", 60, 15), event("Conference", 2 * 1440, 3 * 1440)});
    make(true, QSize(600, 200));
    CalendarMonthGrid* grid = view->grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->monthTitle(), "January 2026");
    const auto headers = grid->weekdayHeaders();
    ASSERT_EQ(headers.size(), 7u);
    EXPECT_EQ(headers[0], "M");
    EXPECT_EQ(headers[6], "S");
    const auto days = grid->days();
    ASSERT_EQ(days.size(), 42u);
    EXPECT_EQ(calendar.day(days.front()), (Calendar::Day{2025, 12, 29}));  // the Monday before 1 January
    EXPECT_EQ(view->heading(), "Wednesday, January 14");
    ASSERT_EQ(view->rows().size(), 1u);
    picture("calendar-full-monday-first");

    // Today's cell is the accent circle with a black number.
    const QImage image = RenderSupport::render(*grid, Qt::black, 2);
    const QRectF today = grid->cellRect(16);  // 14 January
    EXPECT_EQ(RenderSupport::at(image, today.center().x() - 7.5, today.top() + 9).rgb(),
              DesignTokens::Palette::accent.rgb());

    // Selecting a day of the next month keeps the month; the day column follows.
    const QRectF outside = grid->cellRect(36);  // 3 February
    click(grid, outside.center());
    EXPECT_EQ(calendar.day(view->selectedDay()), (Calendar::Day{2026, 2, 3}));
    EXPECT_TRUE(view->showsNoEvents());
    EXPECT_EQ(view->grid()->monthTitle(), "January 2026");

    // From January back to December of the year before; the selection stays.
    grid = view->grid();
    click(grid, grid->previousButtonRect().center());
    EXPECT_EQ(view->grid()->monthTitle(), "December 2025");
    EXPECT_EQ(calendar.day(view->selectedDay()), (Calendar::Day{2026, 2, 3}));
    service.displayedMonth.set(Date::fromSecondsSince1970(1796083200.0));  // 2026-12-01
    queue.runDue();
    grid = view->grid();
    click(grid, grid->nextButtonRect().center());
    EXPECT_EQ(view->grid()->monthTitle(), "January 2027");

    // Today brings back the month and selects today.
    grid = view->grid();
    click(grid, grid->todayButtonRect().center());
    EXPECT_EQ(view->grid()->monthTitle(), "January 2026");
    EXPECT_TRUE(calendar.isSameDay(view->selectedDay(), kNow));

    // A Sunday-first calendar starts both the header and the grid on Sunday.
    calendar = Calendar::utc().withFirstWeekday(UserCalendar::weekdayFromQt(Qt::Sunday));
    make(true, QSize(600, 200));
    EXPECT_EQ(view->grid()->weekdayHeaders()[0], "S");
    EXPECT_EQ(calendar.day(view->grid()->days().front()), (Calendar::Day{2025, 12, 28}));
    EXPECT_EQ(UserCalendar::weekdayFromQt(Qt::Monday), 2);
    EXPECT_EQ(UserCalendar::weekdayFromQt(Qt::Saturday), 7);
}

// The section as the island shows it, at every size: asking for access, and
// a busy day (one meeting under way, one with a link to join, long titles).
TEST_F(CalendarViewTest, GalleryFitsEveryIslandSize) {
    FeatureRegistry registry(FeatureRegistry::makeModules());
    CalendarViews::registerViews(registry, services());
    SectionGallery gallery({registry, center, queue, settings, [this] { queue.runDue(); }});
    const auto shoot = [&](const std::string& name) { gallery.expectFits("calendar", name); };

    store.accessValue = CalendarAccess::unknown;
    service.setActive(true);
    queue.runDue();
    shoot("calendar-access");

    store.accessValue = CalendarAccess::granted;
    AgendaEvent call = event("Design review with the product team and the external agency in the big room", 20, 90);
    call.url = URL::parse("https://meet.example.org/abc-defg-hij");
    AgendaEvent holiday = event("Company holiday: the office is closed all day", -540, 1440);
    holiday.isAllDay = true;
    load({event("Stand-up", -10, 15), call, event("Lunch with Alex", 180, 60),
          event("One-to-one with Maximiliane Oberhauser-Wittgenstein", 300, 30), event("Dentist", 420, 45), holiday});
    shoot("calendar-busy-day");
}

}  // namespace
