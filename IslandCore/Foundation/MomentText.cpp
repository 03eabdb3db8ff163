#include "IslandCore/Foundation/MomentText.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>

namespace MomentText {

std::string format(Date moment, std::string_view skeleton, const Calendar& calendar, std::string_view localeID) {
    // Beyond about three million years ICU's calendar no longer counts exactly.
    if (!std::isfinite(moment.secondsSince1970) || std::fabs(moment.secondsSince1970) > 1e14) return {};
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(std::string(localeID).c_str());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator) return {};
    const icu::UnicodeString pattern = generator->getBestPattern(
        icu::UnicodeString::fromUTF8(icu::StringPiece(skeleton.data(), static_cast<int32_t>(skeleton.size()))), status);
    if (U_FAILURE(status)) return {};
    icu::SimpleDateFormat formatter(pattern, locale, status);
    if (U_FAILURE(status)) return {};
    formatter.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(calendar.timeZoneID())));
    icu::UnicodeString text;
    formatter.format(moment.secondsSince1970 * 1000.0, text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

std::string shortTime(Date moment, Date now, const Calendar& calendar, std::string_view localeID) {
    const auto momentDay = calendar.startOfDay(moment);
    const auto today = calendar.startOfDay(now);
    if (!momentDay || !today || *momentDay == *today) return format(moment, "jmm", calendar, localeID);
    // Whole local days apart (a day of 23 or 25 hours still counts as one).
    const double days = std::round(momentDay->secondsSince(*today) / 86400.0);
    return format(moment, std::fabs(days) <= 6 ? "Ejmm" : "MMMdjmm", calendar, localeID);
}

}  // namespace MomentText
