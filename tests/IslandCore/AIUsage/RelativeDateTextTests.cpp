#include "IslandCore/Foundation/RelativeDateText.h"

#include "IslandCore/Foundation/LocaleID.h"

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

// A session's locale name as the system gives it (plain C under Xvfb or in a
// container, with an encoding, with a modifier) still counts one of a unit as
// one: ICU's "C" has English words but no plural forms.
TEST(RelativeDateText, OneOfAUnitIsSingularWhateverLocaleNameTheSessionGives) {
    const Date now = Date::fromSecondsSince1970(1767225600);
    struct Case {
        const char* session;
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {"C", -60, "1 minute ago"},       {"C", -3600, "1 hour ago"},
        {"C", 60, "in 1 minute"},         {"C", -120, "2 minutes ago"},
        {"C.UTF-8", -60, "1 minute ago"}, {"POSIX", 7 * 86400, "next week"},
        {"", -1, "1 second ago"},         {"en_US.UTF-8", -60, "1 minute ago"},
        {"en_GB", 3600, "in 1 hour"},     {"de_DE.UTF-8@euro", -60, "vor 1 Minute"},
        {"xx_YY", -60, "1 minute ago"},  // a language ICU has no words for
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelativeDateText::named(now.adding(c.seconds), now, LocaleID::forICU(c.session)), c.text)
            << "\"" << c.session << "\" " << c.seconds;
    EXPECT_EQ(LocaleID::forICU("C"), LocaleID::kPlainEnglish);
    EXPECT_EQ(LocaleID::forICU(LocaleID::kPlainEnglish), LocaleID::kPlainEnglish) << "an ICU id stays as it is";
}

}  // namespace
