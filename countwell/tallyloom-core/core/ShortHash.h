#pragma once

#include <string>
#include <string_view>

namespace tallyloom {

// The first 8 bytes of the SHA-256 digest of `bytes` as 16 lower-case hex digits.
std::string short_hash(std::string_view bytes);

}  // namespace tallyloom
