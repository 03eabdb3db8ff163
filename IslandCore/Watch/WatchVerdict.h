#pragma once

// Whether a recognised text reports a success, a failure or neither. Failure
// words win; counts such as "0 errors" are not failures.

#include <optional>
#include <string>
#include <string_view>

enum class WatchVerdict { success, failure, neutral };

namespace WatchVerdictSupport {

WatchVerdict of(std::string_view text);

std::string toString(WatchVerdict verdict);
std::optional<WatchVerdict> fromString(std::string_view text);

}  // namespace WatchVerdictSupport
