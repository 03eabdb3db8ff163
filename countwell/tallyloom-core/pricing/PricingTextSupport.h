#pragma once

#include <string>
#include <string_view>

// Name handling shared by the price table's validation and lookup.
namespace tallyloom::PricingTextSupport {

// Removes Unicode white space (UTF-8) from both ends.
std::string_view trim_unicode_space(std::string_view text);

// Turns ASCII upper-case letters into lower case; every other byte is kept.
std::string ascii_lower(std::string_view text);

// Equal when ASCII letter case is ignored on both sides.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

} // namespace tallyloom::PricingTextSupport
