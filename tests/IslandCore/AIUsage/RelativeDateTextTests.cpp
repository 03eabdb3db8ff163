#include "IslandCore/Foundation/RelativeDateText.h"

#include <gtest/gtest.h>

namespace {

TEST(RelativeDateText, NamedDistancesInTwoLanguages) {
    const Date now = Date::fromSecondsSince1970(1767225600);
    struct Case {
        double seconds;
        const char* locale;
        const char* text;
    };
    const Case cases[] = {
        {0, "en_US", "now"},
        {-0.4, "en_US", "now"},
        {30, "en_US", "in 30 seconds"},
        {-300, "en_US", "5 minutes ago"},
        {2 * 3600 + 59 * 60, "en_US", "in 2 hours"},
        {86400 + 5, "en_US", "tomorrow"},
        {-86400, "en_US", "yesterday"},
        {3 * 86400, "en_US", "in 3 days"},
        {14 * 86400, "en_US", "in 2 weeks"},
        {86400, "de_DE", "morgen"},
        {2 * 3600, "de-DE", "in 2 Stunden"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelativeDateText::named(now.adding(c.seconds), now, c.locale), c.text)
            << c.seconds << " " << c.locale;
}

}  // namespace
