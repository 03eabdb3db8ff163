#include "countwell/tallyloom-core/analytics/LocalCalendar.h"

#include "date/tz.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace tallyloom {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int64_t kMsPerDay = 86'400'000;

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

const date::time_zone* locate(const std::string& name) {
    try {
        return date::locate_zone(name);
    } catch (const std::exception&) {
        return nullptr;
    }
}

const date::time_zone* utcZone() { return locate("Etc/UTC"); }

// Offset of the zone's clock from UTC at the instant, in milliseconds.
int64_t offsetMs(const date::time_zone* zone, int64_t ms) {
    if (!zone) return 0;
    const auto instant = date::sys_seconds{seconds{floorDiv(ms, 1000)}};
    return std::chrono::duration_cast<milliseconds>(zone->get_info(instant).offset).count();
}

int64_t to_ms(date::sys_seconds t) { return std::chrono::duration_cast<milliseconds>(t.time_since_epoch()).count(); }

}  // namespace

const date::time_zone* process_time_zone() {
    const char* tz = std::getenv("TZ");
    if (!tz) {
        try {
            return date::current_zone();
        } catch (const std::exception&) {
            return utcZone();
        }
    }
    std::string name = tz;
    if (!name.empty() && name.front() == ':') name.erase(0, 1);
    if (const auto at = name.find("zoneinfo/"); at != std::string::npos) name.erase(0, at + 9);
    if (name.empty()) return utcZone();
    if (const date::time_zone* zone = locate(name)) return zone;
    return utcZone();  // the C library also reads an unknown TZ as UTC
}

LocalDate first_local_date() { return date::sys_days{date::year{1} / date::January / 1}.time_since_epoch().count(); }

LocalDate last_local_date() {
    return date::sys_days{date::year{9999} / date::December / 31}.time_since_epoch().count();
}

LocalDate local_date(int64_t ms, const date::time_zone* zone) {
    // Clamp first: the zone rules and the civil calendar are only asked about
    // instants they can represent.
    const int64_t lo = first_local_date() * kMsPerDay + kMsPerDay;
    const int64_t hi = last_local_date() * kMsPerDay - kMsPerDay;
    const int64_t clamped = std::clamp(ms, lo, hi);
    return floorDiv(clamped + offsetMs(zone, clamped), kMsPerDay);
}

LocalDate local_date(int64_t ms) { return local_date(ms, process_time_zone()); }

int64_t local_midnight_ms(LocalDate d, const date::time_zone* zone) {
    d = std::clamp(d, first_local_date(), last_local_date());
    const auto midnight = date::local_seconds{seconds{d * 86'400}};
    if (!zone) return to_ms(date::sys_seconds{midnight.time_since_epoch()});

    const date::local_info atMidnight = zone->get_info(midnight);
    if (atMidnight.result != date::local_info::nonexistent)
        return to_ms(date::sys_seconds{midnight.time_since_epoch()} - atMidnight.first.offset);  // earlier when twice

    const auto oneAm = midnight + hours{1};
    const date::local_info atOne = zone->get_info(oneAm);
    if (atOne.result != date::local_info::nonexistent)
        return to_ms(date::sys_seconds{oneAm.time_since_epoch()} - atOne.first.offset);

    // Both skipped: the date begins when the skip over midnight ends.
    return to_ms(atMidnight.second.begin);
}

int64_t local_midnight_ms(LocalDate d) { return local_midnight_ms(d, process_time_zone()); }

}  // namespace tallyloom
