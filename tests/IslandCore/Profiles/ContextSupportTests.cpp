// The calendar, media and display facts of a context snapshot.

#include "IslandCore/Profiles/ContextSupport.h"

#include <gtest/gtest.h>

namespace {

const Date ten = Date::fromSecondsSince1970(1'800'000'000);

AgendaEvent event(double startOffset, double endOffset, bool allDay = false) {
    AgendaEvent e;
    e.id = "e";
    e.start = ten.adding(startOffset);
    e.end = ten.adding(endOffset);
    e.isAllDay = allDay;
    return e;
}

TEST(ContextSupportTest, MeetingInProgressAndSoon) {
    const std::vector<AgendaEvent> meeting{event(0, 3600)};
    const std::vector<AgendaEvent> allDay{event(-36000, 50000, true)};
    const double lead = 5 * 60;
    const struct {
        const char* name;
        const std::vector<AgendaEvent>& events;
        double at;  // seconds after 10:00
        bool inProgress, soon;
    } cases[] = {
        {"09:57", meeting, -180, false, true},        {"09:54:59, beyond the lead", meeting, -301, false, false},
        {"10:01", meeting, 60, true, true},           {"10:02:30", meeting, 150, true, false},
        {"11:00, over", meeting, 3600, false, false}, {"all-day", allDay, 0, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ContextSupport::eventInProgress(c.events, ten.adding(c.at)), c.inProgress) << c.name;
        EXPECT_EQ(ContextSupport::eventSoon(c.events, ten.adding(c.at), lead), c.soon) << c.name;
    }
}

TEST(ContextSupportTest, MediaAndDisplays) {
    EXPECT_TRUE(ContextSupport::audioPlaying(MediaKind::unknown, true));
    EXPECT_FALSE(ContextSupport::videoPlaying(MediaKind::unknown, true));
    EXPECT_FALSE(ContextSupport::videoPlaying(MediaKind::video, false));
    EXPECT_FALSE(ContextSupport::audioPlaying(MediaKind::video, true));
    EXPECT_TRUE(ContextSupport::videoPlaying(MediaKind::video, true));

    EXPECT_FALSE(ContextSupport::externalDisplay({}));
    EXPECT_FALSE(ContextSupport::externalDisplay({"eDP-1"}));
    EXPECT_TRUE(ContextSupport::externalDisplay({"eDP-1", "HDMI-1"}));
    EXPECT_TRUE(ContextSupport::externalDisplay({"DP-2"})) << "lid closed on an external monitor";
}

}  // namespace
