#pragma once

// The accessors through which JSON input is read, so that a member of the
// wrong JSON type counts as absent and numbers convert the same way
// everywhere. Overloads for nlohmann values (small documents: states,
// replies) and for simdjson elements (the large logs).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <simdjson.h>

namespace tallyloom {

// The member's text when `value` is an object whose member `key` is a string.
std::optional<std::string> json_str(const nlohmann::json& value, std::string_view key);
// The member as a signed 64-bit integer: large unsigned values clamp to the
// maximum, floating numbers truncate toward zero and clamp; none for non-numbers.
std::optional<int64_t> json_i64(const nlohmann::json& value, std::string_view key);
// The member as a double; none for non-numbers.
std::optional<double> json_f64(const nlohmann::json& value, std::string_view key);
// A count: 0 when `value` is not an object, the member is missing or not a
// number, or negative; floating numbers truncate and clamp to 0...2^64-1.
uint64_t json_u64(const nlohmann::json& value, std::string_view key);

// The member `key` of an object element, or none (not an object, no member).
std::optional<simdjson::dom::element> json_member(simdjson::dom::element value, std::string_view key);
// Views into the parser's buffer: valid until the parser reads the next document.
std::optional<std::string_view> json_str(simdjson::dom::element value, std::string_view key);
std::optional<int64_t> json_i64(simdjson::dom::element value, std::string_view key);
std::optional<double> json_f64(simdjson::dom::element value, std::string_view key);
uint64_t json_u64(simdjson::dom::element value, std::string_view key);
// True exactly when the member is the JSON value true.
bool json_is_true(simdjson::dom::element value, std::string_view key);

}  // namespace tallyloom
