#pragma once

// Building request URLs: percent-encoding and query strings (URL reads them).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace URLSupport {

// Every byte but the unreserved ASCII letters, digits and "-._~" as %XX
// (upper-case hexadecimal), whatever the process locale.
std::string percentEncoded(std::string_view text);

// "name=value&name=value" with both sides percent-encoded.
std::string queryString(const std::vector<std::pair<std::string, std::string>>& items);

}  // namespace URLSupport
