#pragma once

// One point in time, kept as seconds since 1970-01-01 00:00:00 UTC.
//
// Two stored forms exist: support-folder JSON files use seconds since 1970;
// structured settings kept in user defaults use seconds since 2001-01-01 UTC
// (the "reference date"). These are the only two conversions.

#include <compare>

struct Date {
    // Seconds between 1970-01-01 and 2001-01-01, both UTC.
    static constexpr double kReferenceDateOffset = 978307200.0;

    double secondsSince1970 = 0;

    static constexpr Date fromSecondsSince1970(double s) { return Date{s}; }
    static constexpr Date fromReferenceSeconds(double s) { return Date{s + kReferenceDateOffset}; }

    constexpr double referenceSeconds() const { return secondsSince1970 - kReferenceDateOffset; }

    constexpr Date adding(double seconds) const { return Date{secondsSince1970 + seconds}; }
    constexpr double secondsSince(Date other) const { return secondsSince1970 - other.secondsSince1970; }

    friend constexpr auto operator<=>(const Date&, const Date&) = default;
};
