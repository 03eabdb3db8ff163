#pragma once

#include <cstdint>

namespace date {
class time_zone;
}

// Local calendar days of the process's time zone. Dates are day numbers
// counted from 1970-01-01 in the local calendar (so date arithmetic is plain
// integer arithmetic); instants are Unix epoch milliseconds.
namespace tallyloom {

using LocalDate = int64_t;

// The zone named by TZ (a leading ':' and a ".../zoneinfo/" prefix are
// accepted), else the system's zone; UTC when neither names a known zone.
// Null stands for UTC when no zone database is installed at all.
const date::time_zone* process_time_zone();

// First and last dates the calendar functions handle (years 1 to 9999);
// instants outside are taken at the nearest end of that range.
LocalDate first_local_date();
LocalDate last_local_date();

// The date the zone's clock shows at the instant.
LocalDate local_date(int64_t ms, const date::time_zone* zone);
LocalDate local_date(int64_t ms);

// The instant local date d begins: local 00:00, the earlier one when it
// occurs twice; local 01:00 when the clock jumps over midnight; and when it
// jumps over 01:00 too, the first instant the clock shows that date (for a
// date that is skipped entirely, the instant the skip ends).
int64_t local_midnight_ms(LocalDate d, const date::time_zone* zone);
int64_t local_midnight_ms(LocalDate d);

}  // namespace tallyloom
