#include "Features/Calendar/CalendarViews.h"
#include "Features/Settings/CalendarSettingsView.h"
#include "Features/Settings/SettingsStepper.h"
#include "Features/Settings/TimerSettingsView.h"
#include "IslandCore/Foundation/Calendar.h"
#include "Platform/Fake/FakeCalendarStore.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Services/Calendar/CalendarService.h"
#include "Services/Island/LiveActivityCenter.h"
#include "UI/Components/ToolbarTextButton.h"
#include "tests/UI/Settings/FeaturePageBench.h"
#include "tests/UI/Gallery/SettingsGallery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct CalendarBench : FeaturePageBench {
    LiveActivityCenter center{queue};
    FakeWorkspace workspace;
    FakeCalendarStore store;
    int privacyOpened = 0;
    CalendarService service{CalendarService::Backends{store, queue, settings, center, workspace,
                                                      [this] { ++privacyOpened; }, [] { return Calendar::utc(); }}};

    CalendarBench() { store.calendarList = {{"work", "Work", {0.9, 0.2, 0.2}}, {"home", "Home", {0.2, 0.5, 1.0}}}; }
    std::vector<std::string> shownCalendars(const CalendarSettingsView& page) const {
        std::vector<std::string> ids;
        for (const auto& [id, toggle] : page.calendarToggles())
            if (toggle->isChecked()) ids.push_back(id);
        return ids;
    }
};

}  // namespace

TEST(TimerSettingsView, MinuteSteppersShowTruncatedMinutesAndStoreTheWholePlan) {
    FeaturePageBench bench;
    TimerSettingsView page(bench.settings);
    FeaturePageBench::picture(page, "settings-page-timer");
    EXPECT_EQ(page.focus().label->text(), QStringLiteral("Focus: 25 min"));
    EXPECT_EQ(page.shortBreak().label->text(), QStringLiteral("Short break: 5 min"));
    EXPECT_EQ(page.longBreak().label->text(), QStringLiteral("Long break: 15 min"));
    EXPECT_EQ(page.sessions().label->text(), QStringLiteral("Long break after 4 sessions"));
    EXPECT_FALSE(page.autoStartToggle()->isChecked());
    EXPECT_TRUE(page.soundToggle()->isChecked());

    bench.settings.pomodoroPlan.set(PomodoroPlan{1530, 301, 899, 6});
    bench.takeWrites();
    EXPECT_EQ(page.focus().label->text(), QStringLiteral("Focus: 25 min"));
    page.focus().stepper->upButton()->click();
    EXPECT_EQ(bench.settings.pomodoroPlan.value().work, 1560);
    page.focus().stepper->downButton()->click();
    page.focus().stepper->downButton()->click();
    const PomodoroPlan plan = bench.settings.pomodoroPlan.value();
    EXPECT_EQ(plan.work, 1440);
    EXPECT_EQ(plan.shortBreak, 301);  // the other fields keep their values
    EXPECT_EQ(plan.longBreak, 899);
    EXPECT_EQ(plan.sessionsPerSet, 6);
    EXPECT_EQ(bench.takeWrites(), (std::vector<std::string>{"PomodoroPlan", "PomodoroPlan", "PomodoroPlan"}));
    EXPECT_EQ(page.focus().label->text(), QStringLiteral("Focus: 24 min"));

    // The ends of each range.
    const struct {
        const TimerSettingsView::StepperRow* row;
        int minimum;
        int maximum;
    } ranges[] = {
        {&page.focus(), 5, 90}, {&page.shortBreak(), 1, 30}, {&page.longBreak(), 5, 60}, {&page.sessions(), 2, 8}};
    for (const auto& r : ranges) {
        EXPECT_EQ(r.row->stepper->minimum(), r.minimum);
        EXPECT_EQ(r.row->stepper->maximum(), r.maximum);
    }
    bench.settings.pomodoroPlan.set(PomodoroPlan{5400, 60, 900, 8});
    bench.takeWrites();
    EXPECT_FALSE(page.focus().stepper->upButton()->isEnabled());
    EXPECT_FALSE(page.shortBreak().stepper->downButton()->isEnabled());
    EXPECT_FALSE(page.sessions().stepper->upButton()->isEnabled());
    page.sessions().stepper->downButton()->click();
    EXPECT_EQ(bench.settings.pomodoroPlan.value().sessionsPerSet, 7);
    EXPECT_EQ(page.sessions().label->text(), QStringLiteral("Long break after 7 sessions"));

    // A length no stepper holds: the label tells it, the stepper sits at its end, nothing is written.
    bench.settings.pomodoroPlan.set(PomodoroPlan{std::nan(""), 1e9, 900, 4});
    bench.takeWrites();
    EXPECT_EQ(page.focus().label->text(), QStringLiteral("Focus: \u2013 min"));
    EXPECT_EQ(page.focus().stepper->value(), 5);
    EXPECT_EQ(page.shortBreak().stepper->value(), 30);
    EXPECT_TRUE(bench.takeWrites().empty());

    page.autoStartToggle()->click();
    page.soundToggle()->click();
    EXPECT_EQ(bench.takeWrites(), (std::vector<std::string>{"PomodoroAutoStart", "TimerSound"}));
}

TEST(CalendarSettingsView, PromptFollowsAccessAndTheWingSettingsBind) {
    CalendarBench bench;
    bench.store.accessValue = CalendarAccess::unknown;
    bench.service.reload();
    CalendarSettingsView page(bench.settings, bench.service);
    FeaturePageBench::picture(page, "settings-page-calendar-prompt");
    ASSERT_TRUE(page.prompt());
    EXPECT_EQ(page.prompt()->title(), QStringLiteral("See your agenda here"));
    EXPECT_EQ(page.prompt()->button()->text(), QStringLiteral("Allow Access"));
    EXPECT_FALSE(page.showsCalendars());
    EXPECT_TRUE(page.activityToggle()->isChecked());
    EXPECT_EQ(page.leadPicker()->currentText(), QStringLiteral("5 min"));

    bench.store.accessValue = CalendarAccess::denied;
    page.hide();
    page.show();  // each showing reloads
    bench.settle();
    ASSERT_TRUE(page.prompt());
    EXPECT_EQ(page.prompt()->title(), QStringLiteral("Calendar access is off"));
    EXPECT_EQ(page.prompt()->button()->text(), QStringLiteral("Try Again"));

    bench.store.accessValue = CalendarAccess::granted;
    bench.service.reload();
    bench.settle();
    EXPECT_EQ(page.prompt(), nullptr);

    bench.takeWrites();
    Q_EMIT page.leadPicker()->activated(3);
    page.activityToggle()->click();
    EXPECT_EQ(bench.settings.calendarLeadMinutes.value(), 10);
    EXPECT_EQ(bench.takeWrites(), (std::vector<std::string>{"CalendarLeadMinutes", "CalendarActivity"}));
    bench.settings.calendarLeadMinutes.set(3);
    EXPECT_EQ(page.leadPicker()->currentIndex(), -1);
}

TEST(CalendarSettingsView, CalendarSwitchesHideCalendarsFromTheAgenda) {
    CalendarBench bench;
    bench.service.setActive(true);  // the calendar section lists the calendars
    bench.settings.calendarHidden.set({"work", "gone", "work"});
    CalendarSettingsView page(bench.settings, bench.service);
    FeaturePageBench::picture(page, "settings-page-calendar");
    ASSERT_TRUE(page.showsCalendars());
    ASSERT_EQ(page.calendarToggles().size(), 2u);
    EXPECT_TRUE(page.visibleTexts().contains(QStringLiteral("Work")));
    EXPECT_EQ(bench.shownCalendars(page), std::vector<std::string>{"home"});

    bench.takeWrites();
    page.calendarToggles()[0].second->click();  // Work on: every copy of its id goes
    EXPECT_EQ(bench.settings.calendarHidden.value(), std::vector<std::string>{"gone"});
    page.calendarToggles()[1].second->click();  // Home off
    EXPECT_EQ(bench.settings.calendarHidden.value(), (std::vector<std::string>{"gone", "home"}));
    EXPECT_EQ(bench.takeWrites(), (std::vector<std::string>{"CalendarHidden", "CalendarHidden"}));
    EXPECT_EQ(bench.shownCalendars(page), std::vector<std::string>{"work"});

    bench.settings.calendarHidden.set({});  // from elsewhere (a reset)
    EXPECT_EQ(bench.shownCalendars(page), (std::vector<std::string>{"work", "home"}));

    bench.service.setActive(false);  // no list: the section goes
    bench.store.accessValue = CalendarAccess::denied;
    bench.service.reload();
    bench.service.calendars.set({});
    bench.settle();
    EXPECT_FALSE(page.showsCalendars());
}

TEST(CalendarSettingsView, GalleryBothPagesFitTheSettingsWindow) {
    CalendarBench bench;
    bench.service.setActive(true);
    bench.service.reload();
    bench.queue.runDue();
    SettingsPages::registerPage(SettingsPage::timer, [&bench] { return new TimerSettingsView(bench.settings); });
    SettingsPages::registerPage(SettingsPage::calendar,
                                [&bench] { return new CalendarSettingsView(bench.settings, bench.service); });
    for (SettingsPage page : {SettingsPage::timer, SettingsPage::calendar}) {
        const ViewFit::Findings findings = SettingsGallery::shoot(page, [&bench] { bench.queue.runDue(); });
        EXPECT_TRUE(findings.empty()) << findings.text().toStdString();
        SettingsPages::registerPage(page, nullptr);
    }
}
