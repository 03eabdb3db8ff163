#include "countwell/tallyloom-core/core/JsonAccess.h"

#include "countwell/tallyloom-core/core/Saturating.h"

namespace tallyloom {

namespace {

const nlohmann::json* member(const nlohmann::json& value, std::string_view key) {
    if (!value.is_object()) return nullptr;
    auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

}  // namespace

std::optional<std::string> json_str(const nlohmann::json& value, std::string_view key) {
    const nlohmann::json* m = member(value, key);
    if (!m || !m->is_string()) return std::nullopt;
    return m->get_ref<const std::string&>();
}

std::optional<int64_t> json_i64(const nlohmann::json& value, std::string_view key) {
    const nlohmann::json* m = member(value, key);
    if (!m) return std::nullopt;
    switch (m->type()) {
    case nlohmann::json::value_t::number_unsigned: return Saturating::toI64(m->get<uint64_t>());
    case nlohmann::json::value_t::number_integer: return m->get<int64_t>();
    case nlohmann::json::value_t::number_float: return Saturating::toI64(m->get<double>());
    default: return std::nullopt;
    }
}

std::optional<double> json_f64(const nlohmann::json& value, std::string_view key) {
    const nlohmann::json* m = member(value, key);
    if (!m) return std::nullopt;
    switch (m->type()) {
    case nlohmann::json::value_t::number_unsigned: return double(m->get<uint64_t>());
    case nlohmann::json::value_t::number_integer: return double(m->get<int64_t>());
    case nlohmann::json::value_t::number_float: return m->get<double>();
    default: return std::nullopt;
    }
}

uint64_t json_u64(const nlohmann::json& value, std::string_view key) {
    const nlohmann::json* m = member(value, key);
    if (!m) return 0;
    switch (m->type()) {
    case nlohmann::json::value_t::number_unsigned: return m->get<uint64_t>();
    case nlohmann::json::value_t::number_integer: {
        int64_t v = m->get<int64_t>();
        return v < 0 ? 0 : uint64_t(v);
    }
    case nlohmann::json::value_t::number_float: return Saturating::toU64(m->get<double>());
    default: return 0;
    }
}

std::optional<simdjson::dom::element> json_member(simdjson::dom::element value, std::string_view key) {
    simdjson::dom::object object;
    if (value.get_object().get(object) != simdjson::SUCCESS) return std::nullopt;
    simdjson::dom::element found;
    if (object.at_key(key).get(found) != simdjson::SUCCESS) return std::nullopt;
    return found;
}

std::optional<std::string_view> json_str(simdjson::dom::element value, std::string_view key) {
    auto m = json_member(value, key);
    if (!m) return std::nullopt;
    std::string_view text;
    if (m->get_string().get(text) != simdjson::SUCCESS) return std::nullopt;
    return text;
}

std::optional<int64_t> json_i64(simdjson::dom::element value, std::string_view key) {
    auto m = json_member(value, key);
    if (!m) return std::nullopt;
    switch (m->type()) {
    case simdjson::dom::element_type::INT64: return int64_t(*m);
    case simdjson::dom::element_type::UINT64: return Saturating::toI64(uint64_t(*m));
    case simdjson::dom::element_type::DOUBLE: return Saturating::toI64(double(*m));
    default: return std::nullopt;
    }
}

std::optional<double> json_f64(simdjson::dom::element value, std::string_view key) {
    auto m = json_member(value, key);
    if (!m) return std::nullopt;
    switch (m->type()) {
    case simdjson::dom::element_type::INT64: return double(int64_t(*m));
    case simdjson::dom::element_type::UINT64: return double(uint64_t(*m));
    case simdjson::dom::element_type::DOUBLE: return double(*m);
    default: return std::nullopt;
    }
}

uint64_t json_u64(simdjson::dom::element value, std::string_view key) {
    auto m = json_member(value, key);
    if (!m) return 0;
    switch (m->type()) {
    case simdjson::dom::element_type::INT64: {
        int64_t v = int64_t(*m);
        return v < 0 ? 0 : uint64_t(v);
    }
    case simdjson::dom::element_type::UINT64: return uint64_t(*m);
    case simdjson::dom::element_type::DOUBLE: return Saturating::toU64(double(*m));
    default: return 0;
    }
}

bool json_is_true(simdjson::dom::element value, std::string_view key) {
    auto m = json_member(value, key);
    bool flag = false;
    return m && m->get_bool().get(flag) == simdjson::SUCCESS && flag;
}

}  // namespace tallyloom
