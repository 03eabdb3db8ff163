#pragma once

// Texts that count things ("1 item", "5 items"): each is written in two
// forms, one for a single thing and one for any other count, and the number
// stands in both as "%d" ("%d item", "%d items"). The form is chosen by the
// English rule, one for exactly one thing, since every text shipped is
// English. AppResources::localizedCount looks both forms up first.

#include <cstdint>
#include <string>
#include <string_view>

namespace CountText {

// The form for `count` things: `one` for one, `other` for any other count.
std::string_view form(std::string_view one, std::string_view other, std::int64_t count);

// That form with each "%d" made the count; a "%@" and a "%%" stay
// for the caller: filled("Copied %d item to %@", "Copied %d items to %@", 1)
// is "Copied 1 item to %@".
std::string filled(std::string_view one, std::string_view other, std::int64_t count);

}  // namespace CountText
