#pragma once

// The text toolbox of region watches: comparison forms, short status texts,
// and the percentages, numbers and remaining times read out of recognised
// text (English and Turkish words, either decimal separator). Pure functions.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace WatchTextSupport {

// Case- and accent-free, every run of white space one blank, no blank at
// either end.
std::string normalized(std::string_view text);

// The first non-empty line, cut to `limit` characters (the first limit − 1
// and "…" when longer). `limit` is at least 1.
std::string shortened(std::string_view text, int limit);

// Every percentage in order ("45%", "%45", "12,5 %"); a comma is always a
// decimal separator here.
std::vector<double> percentages(std::string_view text);

// Every number in order; groups of three digits after a comma or a blank are
// thousands ("1,234", "3 999"), any other comma is a decimal separator.
std::vector<double> numbers(std::string_view text);

// Whole values without decimals ("95", "-3"), any other with one ("3.1").
std::string format(double value);

// A remaining time in seconds: the first clock reading ("1:02:03", "4:05"),
// else the sum of every number with a unit word ("1h 30m", "2 saat 15 dk").
std::optional<double> remaining(std::string_view text);

// "42 s", "4:05", "1:02:03"; negative durations are 0 s.
std::string formatDuration(double seconds);

}  // namespace WatchTextSupport
