#include "IslandCore/Profiles/ProfileJson.h"

#include "IslandCore/Foundation/JsonReadSupport.h"
#include "IslandCore/Profiles/ProfileCondition.h"

#include <nlohmann/json.hpp>

namespace ProfileJson {

namespace {
[[noreturn]] void fail(const char* name, const char* expected) {
    throw ProfileDecodingError(std::string("Expected ") + expected + " under \"" + name + "\".");
}
}  // namespace

const nlohmann::json& required(const nlohmann::json& object, const char* name) {
    const nlohmann::json* member = JsonReadSupport::member(object, name);
    if (!member) throw ProfileDecodingError(std::string("Missing member \"") + name + "\".");
    return *member;
}

const nlohmann::json* optional(const nlohmann::json& object, const char* name) {
    const nlohmann::json* member = JsonReadSupport::member(object, name);
    return member && !member->is_null() ? member : nullptr;
}

std::string string(const nlohmann::json& value, const char* name) {
    if (!value.is_string()) fail(name, "a text");
    return value.get<std::string>();
}

bool boolean(const nlohmann::json& value, const char* name) {
    if (!value.is_boolean()) fail(name, "a Boolean");
    return value.get<bool>();
}

int64_t integer(const nlohmann::json& value, const char* name) {
    const std::optional<int64_t> number = JsonReadSupport::integer(value);
    if (!number) fail(name, "an integer");
    return *number;
}

std::vector<std::string> strings(const nlohmann::json& value, const char* name) {
    if (!value.is_array()) fail(name, "a list of texts");
    std::vector<std::string> list;
    for (const nlohmann::json& element : value) list.push_back(string(element, name));
    return list;
}

}  // namespace ProfileJson
