#pragma once

// User-visible texts are looked up with their English text as the key. No
// translation table ships yet, so every lookup shows the English text.

#include <cstdint>
#include <string>
#include <string_view>

namespace AppResources {

std::string localized(std::string_view englishKey);

// A text that counts `count` things, from the English keys of its two forms
// with the number as "%d": `oneKey` ("%d item") for one thing, `otherKey`
// ("%d items") for any other count (CountText::filled over both looked up).
// A "%@" in it stays for the caller to fill.
std::string localizedCount(std::string_view oneKey, std::string_view otherKey, std::int64_t count);

}  // namespace AppResources
