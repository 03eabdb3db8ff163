// The calendar service over a scripted store on a virtual clock: loading
// windows, superseded fetches, the meeting wing and its countdown, access.
#include "IslandCore/Foundation/Calendar.h"
#include "Platform/Fake/FakeCalendarStore.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Calendar/CalendarService.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// 2026-01-01 00:00 UTC, a Thursday.
const Date kMidnight = Date::fromSecondsSince1970(1767225600.0);

Date at(double hours) { return kMidnight.adding(hours * 3600); }

AgendaEvent meeting(std::string id, Date start, double minutes, std::optional<std::string> location = std::nullopt) {
    AgendaEvent e;
    e.id = std::move(id);
    e.title = e.id;
    e.start = start;
    e.end = start.adding(minutes * 60);
    e.location = std::move(location);
    e.color = {0.2, 0.4, 0.6};
    return e;
}

class CalendarServiceTest : public ::testing::Test {
protected:
    CalendarServiceTest() {
        store.calendarList = {{"work", "Work", {1, 0, 0}}, {"home", "Home", {0, 1, 0}}};
        service = std::make_unique<CalendarService>(CalendarService::Backends{
            store, queue, settings, center, workspace, [this] { ++privacyOpened; }, [this] { return calendar; }});
    }
    ~CalendarServiceTest() override {
        service.reset();
        std::filesystem::remove_all(support);
    }

    std::vector<std::string> ids() const {
        std::vector<std::string> result;
        for (const auto& e : service->events.value()) result.push_back(e.id);
        return result;
    }
    // Moves the clock to `date`.
    void runTo(Date date) { queue.advance(date.secondsSince(queue.now())); }
    LiveActivityRef wing() const { return center.activity("calendar"); }

    std::filesystem::path support = std::filesystem::temp_directory_path() / ("calendar-" + std::to_string(::getpid()));
    VirtualMainQueue queue{kMidnight};
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, support};
    LiveActivityCenter center{queue};
    FakeWorkspace workspace;
    FakeCalendarStore store;
    Calendar calendar = Calendar::utc();
    int privacyOpened = 0;
    std::unique_ptr<CalendarService> service;
};

TEST_F(CalendarServiceTest, TheMeetingWingComesAtTheLeadTimeCountsDownAndGoes) {
    store.events = {{"work", meeting("standup", at(10), 30, "https://acme.zoom.us/j/123")}};
    service->setActive(true);
    queue.runDue();
    ASSERT_EQ(ids(), std::vector<std::string>{"standup"});
    EXPECT_EQ(wing(), nullptr);

    runTo(at(10).adding(-300 + 0.499));
    EXPECT_EQ(wing(), nullptr);
    runTo(at(10).adding(-300 + 0.5));
    ASSERT_NE(wing(), nullptr);
    EXPECT_EQ(wing()->wingWidth, 60);
    EXPECT_EQ(wing()->sectionID, "calendar");
    EXPECT_EQ(wing()->leadingContent(), WingContent::icon("video.fill", WingTint::rgb(0.2, 0.4, 0.6)));
    ASSERT_EQ(center.queue().entries().size(), 1u);
    EXPECT_EQ(center.queue().entries().front().priority, 80);
    EXPECT_EQ(wing()->trailingContent(), WingContent::text("5m", WingTint::primaryText()));

    int changes = 0;
    Cancellable counting = wing()->contentChanged->sink([&](const auto&) { ++changes; });
    runTo(at(10).adding(-60 + 0.5));
    EXPECT_EQ(wing()->trailingContent(), WingContent::text("1m", WingTint::primaryText()));
    EXPECT_GT(changes, 0);
    runTo(at(10).adding(0.5));
    EXPECT_EQ(wing()->trailingContent(), WingContent::text("Now", WingTint::primaryText()));

    runTo(at(10).adding(120.499));
    EXPECT_NE(wing(), nullptr);
    runTo(at(10).adding(120.5));
    EXPECT_EQ(wing(), nullptr);
    EXPECT_EQ(queue.pendingCount(), 1);  // only the midnight reload is left
}

TEST_F(CalendarServiceTest, TheWingFollowsTheSettingsAndShowsTheEarliestMeeting) {
    store.events = {{"work", meeting("later", at(10).adding(240), 30)},
                    {"home", meeting("begun", at(10).adding(-90), 30)}};
    runTo(at(10));
    service->setActive(true);
    queue.runDue();
    ASSERT_NE(wing(), nullptr);
    EXPECT_EQ(wing()->leadingContent(), WingContent::icon("calendar", WingTint::rgb(0.2, 0.4, 0.6)));
    EXPECT_EQ(service->countdown.value(), "Now");  // the one begun 90 s ago

    settings.calendarActivity.set(false);
    EXPECT_NE(wing(), nullptr);  // at the reload the change schedules
    queue.runDue();
    EXPECT_EQ(wing(), nullptr);

    settings.calendarActivity.set(true);
    settings.calendarLeadMinutes.set(1);
    queue.runDue();
    EXPECT_EQ(service->countdown.value(), "Now");
    runTo(at(10).adding(31));  // "begun" leaves its window; "later" is 209 s away, beyond a 1 min lead
    EXPECT_EQ(wing(), nullptr);
    runTo(at(10).adding(180.5));
    ASSERT_NE(wing(), nullptr);
    EXPECT_EQ(service->countdown.value(), "1m");

    service->setActive(false);
    EXPECT_EQ(wing(), nullptr);
    EXPECT_EQ(ids(), (std::vector<std::string>{"begun", "later"}));  // kept until the next reload
    EXPECT_EQ(queue.pendingCount(), 0);
    service->reload();
    EXPECT_TRUE(ids().empty());
}

TEST_F(CalendarServiceTest, TheWindowCoversTheGridTodayAndThreeDaysOfVisibleCalendars) {
    calendar = Calendar::utc().withFirstWeekday(2);
    settings.calendarHidden.set({"home"});
    service->setActive(true);
    queue.runDue();
    ASSERT_EQ(store.windows.size(), 1u);
    // January 2026 on a Monday-first grid: Mon 29 Dec 2025 ... Sun 8 Feb 2026.
    EXPECT_EQ(store.windows[0].start, kMidnight.adding(-3 * 86400));
    EXPECT_EQ(store.windows[0].end, kMidnight.adding(39 * 86400));
    EXPECT_EQ(store.windows[0].calendarIDs, std::vector<std::string>{"work"});
    EXPECT_EQ(service->calendars.value().size(), 2u);

    // Two months back: the window still reaches today plus three days.
    service->displayedMonth.set(kMidnight.adding(-60 * 86400));
    queue.runDue();
    ASSERT_EQ(store.windows.size(), 2u);
    EXPECT_LT(store.windows[1].start, kMidnight.adding(-60 * 86400));
    EXPECT_EQ(store.windows[1].end, kMidnight.adding(3 * 86400));

    // The same date again is no change; another date in the same month is.
    service->displayedMonth.set(service->displayedMonth.value());
    queue.runDue();
    EXPECT_EQ(store.windows.size(), 2u);
    service->displayedMonth.set(service->displayedMonth.value().adding(1));
    queue.runDue();
    EXPECT_EQ(store.windows.size(), 3u);

    // Everything hidden: nothing is fetched and the agenda is empty.
    store.events = {{"work", meeting("w", at(12), 30)}};
    settings.calendarHidden.set({"home", "work"});
    queue.runDue();
    EXPECT_EQ(store.windows.size(), 3u);
    EXPECT_TRUE(ids().empty());
    settings.calendarHidden.set({});
    queue.runDue();
    EXPECT_EQ(ids(), std::vector<std::string>{"w"});
}

TEST_F(CalendarServiceTest, ANewerReloadSupersedesAnOlderFetchAndChangesCoalesce) {
    store.holdFetches = true;
    store.events = {{"work", meeting("old", at(12), 30)}};
    service->setActive(true);
    store.events = {{"work", meeting("new", at(12), 30)}, {"work", meeting("early", at(11), 30)}};
    store.announceChange();
    store.announceChange();
    store.announceChange();
    queue.runDue();
    ASSERT_EQ(store.held.size(), 2u);  // the first fetch and one reload for the burst
    store.answerHeld(1);
    queue.runDue();
    EXPECT_EQ(ids(), (std::vector<std::string>{"early", "new"}));
    store.events = {{"work", meeting("stale", at(12), 30)}};
    store.answerHeld(0);  // late answer of the older fetch
    queue.runDue();
    EXPECT_EQ(ids(), (std::vector<std::string>{"early", "new"}));

    // A second activation registers nothing more.
    const int handlers = store.handlerChanges;
    service->setActive(true);
    EXPECT_EQ(store.handlerChanges, handlers);
    service->setActive(false);
    EXPECT_FALSE(store.changeHandler);
}

// The store answers on its own thread and the island keeps drawing the wing, so
// both can reach the service after it went.
TEST_F(CalendarServiceTest, AnswersReloadsAndTheWingThatOutliveTheServiceDoNothing) {
    store.events = {{"work", meeting("standup", kMidnight.adding(180), 30)}};
    service->setActive(true);
    queue.runDue();
    const LiveActivityRef shown = wing();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->trailingContent(), WingContent::text("3m", WingTint::primaryText()));

    store.holdFetches = true;
    store.announceChange();
    queue.runDue();
    ASSERT_EQ(store.held.size(), 1u);
    store.announceChange();  // a reload queued
    service->requestAccess();  // another one
    service.reset();

    store.answerHeld(0);
    queue.advance(3600);
    EXPECT_EQ(store.held.size(), 1u) << "nothing reloads";
    EXPECT_EQ(shown->trailingContent(), WingContent::text("", WingTint::primaryText()));
}

TEST_F(CalendarServiceTest, AccessFollowsTheStoreAndBlankFieldsGetDefaults) {
    store.accessValue = CalendarAccess::unknown;
    AgendaEvent untitled = meeting("", at(12), 30);
    untitled.color = {};
    store.events = {{"work", untitled}};
    service->setActive(true);
    queue.runDue();
    EXPECT_EQ(service->access.value(), CalendarAccess::unknown);
    EXPECT_TRUE(ids().empty());
    EXPECT_TRUE(store.windows.empty());

    store.accessValue = CalendarAccess::granted;  // the registry came up
    store.announceChange();
    queue.runDue();
    EXPECT_EQ(service->access.value(), CalendarAccess::granted);
    ASSERT_EQ(service->events.value().size(), 1u);
    EXPECT_EQ(service->events.value()[0].title, "Untitled");
    EXPECT_EQ(service->events.value()[0].color, (std::vector<double>{0.5, 0.5, 0.5}));

    store.accessValue = CalendarAccess::denied;
    service->requestAccess();
    EXPECT_EQ(store.accessRequests, 1);
    queue.runDue();
    EXPECT_EQ(service->access.value(), CalendarAccess::denied);
    EXPECT_TRUE(ids().empty());
}

TEST_F(CalendarServiceTest, EventsOfADayAndOpeningTheCalendarApplication) {
    store.events = {{"work", meeting("three-days", at(-12), 3 * 1440)}, {"work", meeting("today", at(9), 60)}};
    service->setActive(true);
    queue.runDue();
    std::vector<std::string> day;
    for (const auto& e : service->eventsOn(at(26))) day.push_back(e.id);
    EXPECT_EQ(day, std::vector<std::string>{"three-days"});
    EXPECT_TRUE(service->eventsOn(at(24 * 3)).empty());

    service->openInCalendar(service->events.value()[0]);
    EXPECT_TRUE(workspace.launchedApplications.empty());  // no handler for text/calendar
    DesktopEntry evolution;
    evolution.id = "org.example.Calendar";
    evolution.path = "/usr/share/applications/org.example.Calendar.desktop";
    workspace.mimeHandlers["text/calendar"] = evolution;
    service->openInCalendar(service->events.value()[0]);
    EXPECT_EQ(workspace.launchedApplications, std::vector<std::string>{"org.example.Calendar"});
    service->openPrivacySettings();
    EXPECT_EQ(privacyOpened, 1);
}

}  // namespace

#include "Platform/Fake/FakePrivacyAccess.h"
#include "Services/Permissions/Permissions.h"

namespace {

// Once given, the service's access is the permissions' calendar answer, and
// asking for the calendars asks the store again.
TEST_F(CalendarServiceTest, ThePermissionsCalendarAnswerIsTheServicesAccess) {
    FakePrivacyAccess privacy;
    privacy.calendarAuthorization = AuthorizationStatus::notDetermined;
    Permissions permissions(privacy, defaults, queue);
    permissions.setCalendar(service.get());
    const struct {
        CalendarAccess access;
        PermissionState state;
    } cases[] = {{CalendarAccess::unknown, PermissionState::notAsked},
                 {CalendarAccess::granted, PermissionState::granted},
                 {CalendarAccess::denied, PermissionState::denied}};
    for (const auto& c : cases) {
        store.accessValue = c.access;
        service->reload();
        EXPECT_EQ(permissions.states().at(OnboardingPermission::calendars), c.state);
    }
    permissions.request(OnboardingPermission::calendars);
    EXPECT_EQ(store.accessRequests, 1);
}

// With a settle delay the store is asked nothing before the delay has passed
// since the service was made, however often the section comes and goes; an
// activation then loads at once.
TEST_F(CalendarServiceTest, WithASettleDelayTheStoreIsAskedNothingBeforeItsEnd) {
    store.events = {{"work", meeting("standup", at(10), 30)}};
    CalendarService settling({store, queue, settings, center, workspace, [] {}, [this] { return calendar; }, 3});
    const int handlersBefore = store.handlerChanges;
    const size_t fetchesBefore = store.windows.size();

    settling.setActive(true);
    queue.advance(1);
    settling.setActive(false);  // gone before the delay's end: nothing waits
    settling.setActive(true);
    queue.advance(1.999);
    EXPECT_EQ(store.handlerChanges, handlersBefore);
    EXPECT_EQ(store.windows.size(), fetchesBefore);
    EXPECT_TRUE(settling.events.value().empty());

    queue.advance(0.001);
    EXPECT_EQ(store.handlerChanges, handlersBefore + 1) << "observed once";
    EXPECT_EQ(store.windows.size(), fetchesBefore + 1) << "loaded once";
    ASSERT_EQ(settling.events.value().size(), 1u);

    settling.setActive(false);
    settling.setActive(true);  // after the delay: at once
    EXPECT_EQ(store.windows.size(), fetchesBefore + 2);
}

}  // namespace
