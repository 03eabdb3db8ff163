#pragma once

#include <string>
#include <string_view>

// ASCII letter case of model names, as the price table's validation and
// lookup compare them.
namespace tallyloom::PricingTextSupport {

// Turns ASCII upper-case letters into lower case; every other byte is kept.
std::string ascii_lower(std::string_view text);

// Equal when ASCII letter case is ignored on both sides.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace tallyloom::PricingTextSupport
