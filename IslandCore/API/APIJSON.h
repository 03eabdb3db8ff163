#pragma once

// The JSON texts of the local API: compact, keys in ascending order, UTF-8.
// Answer bodies leave "/" as it is ("docs/API.md"); error bodies and event
// data write it escaped as "\/".

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace APIJSON {

// The compact text of `value` ("/" unescaped), or none when it cannot be
// written (a text that is not valid UTF-8).
std::optional<std::string> compact(const nlohmann::json& value);

// The same with every "/" written as "\/".
std::optional<std::string> compactEscapingSlashes(const nlohmann::json& value);

// compact(), or "{}" when it cannot be written.
std::string body(const nlohmann::json& value);

}  // namespace APIJSON
