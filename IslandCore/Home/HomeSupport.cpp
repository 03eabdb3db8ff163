#include "IslandCore/Home/HomeSupport.h"

#include "IslandCore/Calendar/CalendarSupport.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

namespace HomeSupport {

namespace {

// Formats `now` with the locale's best pattern for a skeleton.
std::string format(Date now, const char* skeleton, const std::string& localeName, const std::string& timeZone) {
    if (!std::isfinite(now.secondsSince1970)) return {};
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = localeName.empty() ? icu::Locale::getDefault() : icu::Locale(localeName.c_str());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return {};
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status)) return {};
    icu::SimpleDateFormat formatter(pattern, locale, status);
    if (U_FAILURE(status)) return {};
    if (!timeZone.empty())
        formatter.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
    icu::UnicodeString text;
    formatter.format(now.secondsSince1970 * 1000.0, text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

}  // namespace

std::string clockText(Date now, const std::string& locale, const std::string& timeZone) {
    return format(now, "jmm", locale, timeZone);
}

std::string dateText(Date now, const std::string& locale, const std::string& timeZone) {
    return format(now, "EEEEdMMMM", locale, timeZone);
}

BatteryLabel batteryLabel(const BatteryReading& reading) {
    BatteryLabel label;
    label.text = std::to_string(reading.percent) + "%";
    const int64_t level = reading.percent;
    if (reading.onAC)
        label.symbol = "battery.100percent.bolt";
    else if (level < 13)
        label.symbol = "battery.0percent";
    else if (level < 38)
        label.symbol = "battery.25percent";
    else if (level < 63)
        label.symbol = "battery.50percent";
    else if (level < 88)
        label.symbol = "battery.75percent";
    else
        label.symbol = "battery.100percent";
    label.warning = !reading.onAC && level <= 20;
    return label;
}

bool isUnderWay(const AgendaEvent& event, Date now) { return event.start <= now && now < event.end; }

std::optional<URL> joinLink(const AgendaEvent& event) {
    auto link = CalendarSupport::meetingLink(event);
    if (!link || !link->scheme()) return std::nullopt;
    std::string scheme = *link->scheme();
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (scheme != "http" && scheme != "https") return std::nullopt;
    return link;
}

}  // namespace HomeSupport
