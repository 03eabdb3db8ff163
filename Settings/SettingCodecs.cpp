#include "Settings/SettingCodecs.h"

namespace SettingCodecs {

namespace {

// [-2^63, 2^63): the doubles that convert to a signed 64-bit integer without overflow.
constexpr double kInt64Low = -9223372036854775808.0;
constexpr double kInt64High = 9223372036854775808.0;

}  // namespace

std::optional<std::int64_t> exactInteger(const DefaultsValue& value) {
    if (const auto* i = value.integerValue()) return *i;
    if (const auto* d = value.realValue()) {
        if (!std::isfinite(*d) || *d != std::floor(*d) || *d < kInt64Low || *d >= kInt64High) return std::nullopt;
        return static_cast<std::int64_t>(*d);
    }
    return std::nullopt;
}

bool holdsNonFiniteNumber(const nlohmann::json& json) {
    if (json.is_number_float()) return !std::isfinite(json.get<double>());
    if (json.is_structured())
        return std::any_of(json.begin(), json.end(),
                           [](const nlohmann::json& element) { return holdsNonFiniteNumber(element); });
    return false;
}

std::optional<bool> Bool::read(const DefaultsValue& value) {
    if (const auto* b = value.boolValue()) return *b;
    if (const auto* i = value.integerValue()) {
        if (*i == 0 || *i == 1) return *i == 1;
        return std::nullopt;
    }
    if (const auto* d = value.realValue()) {
        if (*d == 0.0 || *d == 1.0) return *d == 1.0;
    }
    return std::nullopt;
}

std::optional<double> Real::read(const DefaultsValue& value) {
    double d = 0;
    if (const auto* real = value.realValue()) {
        d = *real;
    } else if (const auto* i = value.integerValue()) {
        d = static_cast<double>(*i);
        // Integers beyond 2^53 may not survive the conversion; only exact ones count.
        if (d >= kInt64High || static_cast<std::int64_t>(d) != *i) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(d) || d <= kInt64Low || d >= kInt64High) return std::nullopt;
    return d;
}

std::optional<std::optional<std::uint32_t>> OptionalDisplayID::read(const DefaultsValue& value) {
    const auto* i = value.integerValue();
    if (!i) return std::nullopt;
    if (*i < 0 || *i > 0xFFFFFFFFll) return std::optional<std::uint32_t>();  // no meaning: no display
    return std::optional<std::uint32_t>(static_cast<std::uint32_t>(*i));
}

std::optional<std::vector<std::string>> StringList::read(const DefaultsValue& value) {
    const auto* array = value.arrayValue();
    if (!array) return std::nullopt;
    std::vector<std::string> out;
    out.reserve(array->size());
    for (const auto& element : *array) {
        const auto* text = element.stringValue();
        if (!text) return std::nullopt;
        out.push_back(*text);
    }
    return out;
}

std::optional<DefaultsValue> StringList::write(const std::vector<std::string>& value) {
    return DefaultsValue(DefaultsValue::Array(value.begin(), value.end()));
}

std::optional<std::set<std::string>> StringSet::read(const DefaultsValue& value) {
    auto list = StringList::read(value);
    if (!list) return std::nullopt;
    return std::set<std::string>(list->begin(), list->end());
}

std::optional<DefaultsValue> StringSet::write(const std::set<std::string>& value) {
    return DefaultsValue(DefaultsValue::Array(value.begin(), value.end()));  // a std::set iterates sorted
}

std::optional<std::map<std::string, std::string>> StringMap::read(const DefaultsValue& value) {
    const auto* dict = value.dictionaryValue();
    if (!dict) return std::nullopt;
    std::map<std::string, std::string> out;
    for (const auto& [key, element] : *dict) {
        const auto* text = element.stringValue();
        if (!text) return std::nullopt;
        out.emplace(key, *text);
    }
    return out;
}

std::optional<DefaultsValue> StringMap::write(const std::map<std::string, std::string>& value) {
    DefaultsValue::Dictionary dict;
    for (const auto& [key, element] : value) dict.emplace(key, element);
    return DefaultsValue(std::move(dict));
}

std::optional<std::map<std::string, std::int64_t>> IntegerMap::read(const DefaultsValue& value) {
    const auto* dict = value.dictionaryValue();
    if (!dict) return std::nullopt;
    std::map<std::string, std::int64_t> out;
    for (const auto& [key, element] : *dict) {
        auto n = exactInteger(element);
        if (!n) return std::nullopt;
        out.emplace(key, *n);
    }
    return out;
}

std::optional<DefaultsValue> IntegerMap::write(const std::map<std::string, std::int64_t>& value) {
    DefaultsValue::Dictionary dict;
    for (const auto& [key, element] : value) dict.emplace(key, element);
    return DefaultsValue(std::move(dict));
}

std::optional<std::vector<DefaultsValue::Data>> DataList::read(const DefaultsValue& value) {
    const auto* array = value.arrayValue();
    if (!array) return std::nullopt;
    std::vector<DefaultsValue::Data> out;
    out.reserve(array->size());
    for (const auto& element : *array) {
        const auto* data = element.dataValue();
        if (!data) return std::nullopt;
        out.push_back(*data);
    }
    return out;
}

std::optional<DefaultsValue> DataList::write(const std::vector<DefaultsValue::Data>& value) {
    return DefaultsValue(DefaultsValue::Array(value.begin(), value.end()));
}

}  // namespace SettingCodecs
