#pragma once

// Strict readers for the members of stored profiles and rules; each throws
// ProfileDecodingError naming the member.

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace ProfileJson {

const nlohmann::json& required(const nlohmann::json& object, const char* name);
// Absent or null counts as missing.
const nlohmann::json* optional(const nlohmann::json& object, const char* name);
std::string string(const nlohmann::json& value, const char* name);
bool boolean(const nlohmann::json& value, const char* name);
int64_t integer(const nlohmann::json& value, const char* name);
std::vector<std::string> strings(const nlohmann::json& value, const char* name);

}  // namespace ProfileJson
