#pragma once

// Timestamps: Unix epoch milliseconds, signed 64-bit.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tallyloom::TimeSupport {

// An RFC 3339 date-time ("2026-01-02T03:04:05.123+02:00") as Unix milliseconds,
// the fraction truncated; none for any other form. The separator may be T, t
// or a blank; the offset is required (Z, z, or a sign with "hh:mm", where the
// sign may also be U+2212); second 60 counts as one second after second 59.
std::optional<int64_t> parse_timestamp_ms(std::string_view text);

// The current UTC wall-clock time in whole Unix milliseconds.
int64_t now_ms();

// Days since 1970-01-01 of a proleptic Gregorian date (month 1...12).
int64_t days_from_civil(int64_t year, unsigned month, unsigned day);

}  // namespace tallyloom::TimeSupport
