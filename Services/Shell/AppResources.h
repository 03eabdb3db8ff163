#pragma once

// User-visible texts are looked up with their English text as the key. No
// translation table ships yet, so every lookup shows the English text.

#include <string>
#include <string_view>

namespace AppResources {

std::string localized(std::string_view englishKey);

}  // namespace AppResources
