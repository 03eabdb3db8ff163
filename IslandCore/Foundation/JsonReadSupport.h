#pragma once

// Strict readers for values decoded from stored JSON: a number must convert
// exactly to the wanted type, otherwise there is no value.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace JsonReadSupport {

// Any JSON number (an integer beyond 2^53 is rounded, as a decoder of doubles does).
std::optional<double> real(const nlohmann::json& value);
// An integer, or a real that is a whole number within the signed 64-bit range.
std::optional<std::int64_t> integer(const nlohmann::json& value);
std::optional<std::string> string(const nlohmann::json& value);

// The member of an object, or null when absent (or when the value is not an object).
const nlohmann::json* member(const nlohmann::json& object, const char* name);

}  // namespace JsonReadSupport
