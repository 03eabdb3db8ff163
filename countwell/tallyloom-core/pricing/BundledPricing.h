#pragma once

#include <string_view>

namespace tallyloom {

// The JSON text of the price table compiled into the program.
std::string_view bundled_pricing_text();

}  // namespace tallyloom
