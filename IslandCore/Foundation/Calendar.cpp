#include "IslandCore/Foundation/Calendar.h"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdint>

struct Calendar::Zone {
    std::unique_ptr<icu::TimeZone> zone;
};

namespace {

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm).
Calendar::Day civil(int64_t days) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2);
    return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

}  // namespace

Calendar::Calendar(std::string_view timeZoneID) {
    auto zone = std::make_shared<Zone>();
    zone->zone.reset(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
        icu::StringPiece(timeZoneID.data(), static_cast<int32_t>(timeZoneID.size())))));
    if (!zone->zone || *zone->zone == icu::TimeZone::getUnknown()) zone->zone.reset(icu::TimeZone::createTimeZone("UTC"));
    icu::UnicodeString id;
    zone->zone->getID(id);
    id.toUTF8String(id_);
    zone_ = std::move(zone);
}

std::optional<double> Calendar::localSeconds(Date date) const {
    constexpr double kLimit = 1e15;  // seconds; keeps every conversion below exact
    const double seconds = date.secondsSince1970;
    if (!std::isfinite(seconds) || std::fabs(seconds) > kLimit) return std::nullopt;
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone_->zone->getOffset(seconds * 1000.0, false, raw, dst, status);
    if (U_FAILURE(status)) raw = dst = 0;
    return seconds + (raw + dst) / 1000.0;
}

Calendar::Day Calendar::day(Date date) const {
    const std::optional<double> local = localSeconds(date);
    if (!local) return {};
    return civil(static_cast<int64_t>(std::floor(*local / 86400.0)));
}

Calendar::TimeOfDay Calendar::timeOfDay(Date date) const {
    const std::optional<double> local = localSeconds(date);
    if (!local) return {};
    const int64_t days = static_cast<int64_t>(std::floor(*local / 86400.0));
    const int64_t second = static_cast<int64_t>(std::floor(*local - static_cast<double>(days) * 86400.0));
    // 1970-01-01 was a Thursday, weekday 5.
    const int weekday = static_cast<int>(((days % 7 + 7) % 7 + 4) % 7) + 1;
    return {weekday, static_cast<int>(second / 3600), static_cast<int>(second % 3600 / 60)};
}

std::vector<std::string> Calendar::veryShortWeekdaySymbols(std::string_view localeID) {
    const icu::Locale locale(std::string(localeID).c_str());
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(locale, status);
    std::vector<std::string> names;
    int32_t count = 0;
    const icu::UnicodeString* weekdays =
        U_SUCCESS(status) ? symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::NARROW)
                          : nullptr;
    // ICU's list starts with an empty entry, then Sunday (UCAL_SUNDAY = 1).
    for (int32_t day = 1; day <= 7; ++day) {
        std::string name;
        if (weekdays && day < count) weekdays[day].toUTF8String(name);
        names.push_back(name);
    }
    return names;
}
