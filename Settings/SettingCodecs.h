#pragma once

// How each kind of setting lies in the user defaults. A codec reads a stored
// value (no value: wrong kind or out of range, so the setting takes its
// default) and writes one (no value: remove the key).
//
// Read-back rules: a boolean also accepts a number equal to 0 or 1; a real
// accepts any number that converts exactly and is finite and within the
// signed 64-bit range (views turn these into whole numbers); an integer
// accepts a number that converts to a signed 64-bit integer exactly; an
// enumeration matches its raw values exactly, letter case included; lists,
// sets and maps need every element of the right kind; a structured value is
// a data blob of JSON text that must decode as a whole.

#include "Platform/UserDefaults.h"

#include "IslandCore/Foundation/EnumNames.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace SettingCodecs {

// A number that converts exactly to a signed 64-bit integer.
std::optional<std::int64_t> exactInteger(const DefaultsValue& value);
// True when the JSON holds a number that is not finite (the encoder would refuse it).
bool holdsNonFiniteNumber(const nlohmann::json& json);

struct Bool {
    static std::optional<bool> read(const DefaultsValue& value);
    static std::optional<DefaultsValue> write(bool value) { return DefaultsValue(value); }
};

struct Real {
    static std::optional<double> read(const DefaultsValue& value);
    static std::optional<DefaultsValue> write(double value) { return DefaultsValue(value); }
};

struct Integer {
    static std::optional<std::int64_t> read(const DefaultsValue& value) { return exactInteger(value); }
    static std::optional<DefaultsValue> write(std::int64_t value) { return DefaultsValue(value); }
};

template <typename E, std::size_t N, const EnumNames<E, N>& names>
struct Enum {
    static std::optional<E> read(const DefaultsValue& value) {
        const auto* text = value.stringValue();
        if (!text) return std::nullopt;
        return names.fromString(*text);
    }
    static std::optional<DefaultsValue> write(E value) { return DefaultsValue(std::string(names.toString(value))); }
};

// An optional unsigned 32-bit display ID stored as an integer; a stored
// integer outside 0...2^32-1 means no display.
struct OptionalDisplayID {
    static std::optional<std::optional<std::uint32_t>> read(const DefaultsValue& value);
    static std::optional<DefaultsValue> write(std::optional<std::uint32_t> value) {
        if (!value) return std::nullopt;
        return DefaultsValue(std::int64_t(*value));
    }
};

struct OptionalBool {
    static std::optional<std::optional<bool>> read(const DefaultsValue& value) {
        auto flag = Bool::read(value);
        if (!flag) return std::nullopt;
        return std::optional<bool>(*flag);
    }
    static std::optional<DefaultsValue> write(std::optional<bool> value) {
        if (!value) return std::nullopt;
        return DefaultsValue(*value);
    }
};

struct StringList {
    static std::optional<std::vector<std::string>> read(const DefaultsValue& value);
    static std::optional<DefaultsValue> write(const std::vector<std::string>& value);
};

// Written as its members sorted ascending.
struct StringSet {
    static std::optional<std::set<std::string>> read(const DefaultsValue& value);
    static std::optional<DefaultsValue> write(const std::set<std::string>& value);
};

struct StringMap {
    static std::optional<std::map<std::string, std::string>> read(const DefaultsValue& value);
    static std::optional<DefaultsValue> write(const std::map<std::string, std::string>& value);
};

struct IntegerMap {
    static std::optional<std::map<std::string, std::int64_t>> read(const DefaultsValue& value);
    static std::optional<DefaultsValue> write(const std::map<std::string, std::int64_t>& value);
};

struct DataList {
    static std::optional<std::vector<DefaultsValue::Data>> read(const DefaultsValue& value);
    static std::optional<DefaultsValue> write(const std::vector<DefaultsValue::Data>& value);
};

struct OptionalData {
    static std::optional<std::optional<DefaultsValue::Data>> read(const DefaultsValue& value) {
        const auto* data = value.dataValue();
        if (!data) return std::nullopt;
        return std::optional<DefaultsValue::Data>(*data);
    }
    static std::optional<DefaultsValue> write(const std::optional<DefaultsValue::Data>& value) {
        if (!value) return std::nullopt;
        return DefaultsValue(*value);
    }
};

// A structured value kept as a data blob of compact JSON text. `Form` has
//   static std::optional<T> decode(const nlohmann::json&);
//   static nlohmann::json encode(const T&);
// A value whose JSON cannot be written (a number that is not finite) removes the key.
template <typename T, typename Form>
struct Json {
    static std::optional<T> read(const DefaultsValue& value) {
        const auto* data = value.dataValue();
        if (!data) return std::nullopt;
        const auto json = nlohmann::json::parse(data->begin(), data->end(), nullptr, /*allow_exceptions=*/false);
        if (json.is_discarded()) return std::nullopt;
        return Form::decode(json);
    }
    static std::optional<DefaultsValue> write(const T& value) {
        const nlohmann::json json = Form::encode(value);
        if (holdsNonFiniteNumber(json)) return std::nullopt;
        const std::string text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return DefaultsValue(DefaultsValue::Data(text.begin(), text.end()));
    }
};

}  // namespace SettingCodecs
