#include "IslandCore/Foundation/Calendar.h"

#include <unicode/dtfmtsym.h>
#include <unicode/calendar.h>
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
    zone->zone.reset(icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(icu::StringPiece(timeZoneID.data(), static_cast<int32_t>(timeZoneID.size())))));
    if (!zone->zone || *zone->zone == icu::TimeZone::getUnknown())
        zone->zone.reset(icu::TimeZone::createTimeZone("UTC"));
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
        U_SUCCESS(status)
            ? symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::NARROW)
            : nullptr;
    // ICU's list starts with an empty entry, then Sunday (UCAL_SUNDAY = 1).
    for (int32_t day = 1; day <= 7; ++day) {
        std::string name;
        if (weekdays && day < count) weekdays[day].toUTF8String(name);
        names.push_back(name);
    }
    return names;
}

namespace {

constexpr double kArithmeticLimit = 1e14;  // seconds; well inside what ICU computes exactly

bool computable(Date date) {
    return std::isfinite(date.secondsSince1970) && std::fabs(date.secondsSince1970) <= kArithmeticLimit;
}

// A Gregorian calendar set to `date` in the zone; none when ICU refuses.
std::unique_ptr<icu::Calendar> gregorian(const icu::TimeZone& zone, int firstWeekday, Date date) {
    if (!computable(date)) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(zone.clone(), icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !calendar) return nullptr;
    calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(firstWeekday));
    calendar->setTime(date.secondsSince1970 * 1000.0, status);
    return U_SUCCESS(status) ? std::move(calendar) : nullptr;
}

std::optional<Date> timeOf(icu::Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    const UDate millis = calendar.getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    const Date result = Date::fromSecondsSince1970(millis / 1000.0);
    return computable(result) ? std::optional<Date>(result) : std::nullopt;
}

}  // namespace

Calendar Calendar::withFirstWeekday(int weekday) const {
    Calendar copy = *this;
    copy.firstWeekday_ = weekday >= 1 && weekday <= 7 ? weekday : 1;
    return copy;
}

std::optional<Date> Calendar::startOfDay(Date date) const {
    auto calendar = gregorian(*zone_->zone, firstWeekday_, date);
    if (!calendar) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t year = calendar->get(UCAL_EXTENDED_YEAR, status);
    const int32_t month = calendar->get(UCAL_MONTH, status);
    const int32_t dayOfMonth = calendar->get(UCAL_DATE, status);
    if (U_FAILURE(status)) return std::nullopt;
    calendar->clear();
    calendar->set(UCAL_EXTENDED_YEAR, year);
    calendar->set(UCAL_MONTH, month);
    calendar->set(UCAL_DATE, dayOfMonth);
    return timeOf(*calendar);
}

std::optional<Date> Calendar::startOfMonth(Date date) const {
    const auto start = startOfDay(date);
    if (!start) return std::nullopt;
    const Day local = day(*start);
    return addingDays(*start, 1 - local.day);
}

std::optional<Date> Calendar::addingDays(Date date, int64_t days) const {
    if (days < -100'000'000 || days > 100'000'000) return std::nullopt;
    auto calendar = gregorian(*zone_->zone, firstWeekday_, date);
    if (!calendar) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->add(UCAL_DATE, static_cast<int32_t>(days), status);
    if (U_FAILURE(status)) return std::nullopt;
    return timeOf(*calendar);
}

std::optional<Date> Calendar::addingMonths(Date date, int64_t months) const {
    if (months < -1'000'000 || months > 1'000'000) return std::nullopt;
    auto calendar = gregorian(*zone_->zone, firstWeekday_, date);
    if (!calendar) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->add(UCAL_MONTH, static_cast<int32_t>(months), status);
    if (U_FAILURE(status)) return std::nullopt;
    return timeOf(*calendar);
}

int Calendar::weekday(Date date) const {
    auto calendar = gregorian(*zone_->zone, firstWeekday_, date);
    if (!calendar) return 0;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t weekday = calendar->get(UCAL_DAY_OF_WEEK, status);
    return U_SUCCESS(status) ? weekday : 0;
}

bool Calendar::isSameMonth(Date a, Date b) const {
    const Day x = day(a), y = day(b);
    return x.year == y.year && x.month == y.month;
}
