#include "Platform/Linux/JsonUserDefaults.h"

#include "IslandCore/Foundation/Base64.h"
#include "Platform/Linux/AtomicFile.h"
#include "Platform/Linux/HomeFolder.h"
#include "Platform/Log.h"

#include "IslandCore/Foundation/Base64.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

using json = nlohmann::json;

json encode(const DefaultsValue& value) {
    switch (value.kind()) {
    case DefaultsValue::Kind::boolean: return *value.boolValue();
    case DefaultsValue::Kind::integer: return *value.integerValue();
    case DefaultsValue::Kind::real: {
        const double d = *value.realValue();
        if (std::isnan(d)) return json{{"$real", "nan"}};
        if (std::isinf(d)) return json{{"$real", d > 0 ? "inf" : "-inf"}};
        return d;
    }
    case DefaultsValue::Kind::string: return *value.stringValue();
    case DefaultsValue::Kind::data: return json{{"$data", Base64::encode(*value.dataValue())}};
    case DefaultsValue::Kind::array: {
        json out = json::array();
        for (const auto& element : *value.arrayValue()) out.push_back(encode(element));
        return out;
    }
    case DefaultsValue::Kind::dictionary: {
        json out = json::object();
        const auto& dict = *value.dictionaryValue();
        for (const auto& [key, element] : dict) out[key] = encode(element);
        if (dict.size() == 1 && dict.begin()->first.starts_with('$')) return json{{"$dictionary", std::move(out)}};
        return out;
    }
    }
    return nullptr;
}

std::optional<DefaultsValue> decode(const json& j);

std::optional<DefaultsValue> decodeDictionary(const json& object) {
    DefaultsValue::Dictionary dict;
    for (const auto& [key, element] : object.items()) {
        auto decoded = decode(element);
        if (!decoded) return std::nullopt;
        dict.emplace(key, std::move(*decoded));
    }
    return DefaultsValue(std::move(dict));
}

std::optional<DefaultsValue> decode(const json& j) {
    switch (j.type()) {
    case json::value_t::boolean: return DefaultsValue(j.get<bool>());
    case json::value_t::number_integer: return DefaultsValue(j.get<std::int64_t>());
    case json::value_t::number_unsigned: {
        const auto u = j.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return DefaultsValue(std::int64_t(u));
    }
    case json::value_t::number_float: return DefaultsValue(j.get<double>());
    case json::value_t::string: return DefaultsValue(j.get<std::string>());
    case json::value_t::array: {
        DefaultsValue::Array array;
        array.reserve(j.size());
        for (const auto& element : j) {
            auto decoded = decode(element);
            if (!decoded) return std::nullopt;
            array.push_back(std::move(*decoded));
        }
        return DefaultsValue(std::move(array));
    }
    case json::value_t::object: {
        if (j.size() == 1 && j.begin().key().starts_with('$')) {
            const std::string& tag = j.begin().key();
            const json& payload = j.begin().value();
            if (tag == "$data" && payload.is_string()) {
                auto data = Base64::decode(payload.get<std::string>());
                if (!data) return std::nullopt;
                return DefaultsValue(std::move(*data));
            }
            if (tag == "$real" && payload.is_string()) {
                const auto& name = payload.get_ref<const std::string&>();
                if (name == "nan") return DefaultsValue(std::numeric_limits<double>::quiet_NaN());
                if (name == "inf") return DefaultsValue(std::numeric_limits<double>::infinity());
                if (name == "-inf") return DefaultsValue(-std::numeric_limits<double>::infinity());
                return std::nullopt;
            }
            if (tag == "$dictionary" && payload.is_object()) return decodeDictionary(payload);
            return std::nullopt;
        }
        return decodeDictionary(j);
    }
    default: return std::nullopt;  // null, binary, discarded: nothing we write
    }
}

}  // namespace

std::filesystem::path JsonUserDefaults::defaultPath() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        base = xdg;
    else
        base = HomeFolder::path() / ".config";
    return base / "Korvid" / kFileName;
}

JsonUserDefaults::JsonUserDefaults(std::filesystem::path file) : file_(std::move(file)) { load(); }

void JsonUserDefaults::load() {
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        std::error_code ec;
        // A file that exists but cannot be opened must survive the next write.
        if (std::filesystem::exists(file_, ec)) moveAsideSuffix_ = ".unreadable";
        return;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const json root = json::parse(buffer.str(), nullptr, /*allow_exceptions=*/false);
    if (!root.is_object() || !root.contains("format") || !root["format"].is_number_integer() ||
        !root.contains("values") || !root["values"].is_object()) {
        moveAsideSuffix_ = ".unreadable";
        return;
    }
    if (root["format"].get<std::int64_t>() > kFormat) {
        moveAsideSuffix_ = ".newer";
        return;
    }
    for (const auto& [key, element] : root["values"].items()) {
        if (auto decoded = decode(element))
            values_.emplace(key, std::move(*decoded));
        else
            moveAsideSuffix_ = ".unreadable";  // keep the rest, but keep the original file too
    }
}

std::optional<DefaultsValue> JsonUserDefaults::object(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void JsonUserDefaults::set(std::string_view key, DefaultsValue value) {
    values_.insert_or_assign(std::string(key), std::move(value));
    save();
}

void JsonUserDefaults::remove(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    save();
}

std::vector<std::string> JsonUserDefaults::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_) out.push_back(key);
    return out;
}

void JsonUserDefaults::moveAsideIfNeeded() {
    if (!moveAsideSuffix_) return;
    std::error_code ec;
    if (std::filesystem::exists(file_, ec)) {
        std::filesystem::path target = file_;
        target += moveAsideSuffix_;
        for (int n = 1; std::filesystem::exists(target, ec); ++n) {
            target = file_;
            target += std::string(moveAsideSuffix_) + "." + std::to_string(n);
        }
        std::filesystem::rename(file_, target, ec);
        if (ec) return;  // keep trying at the next write rather than overwrite it
        Log::app().error("Kept unusable %{public}s as %{public}s", file_.filename().string(), target.filename().string());
    }
    moveAsideSuffix_ = nullptr;
}

void JsonUserDefaults::save() {
    lastWriteSucceeded_ = false;
    const std::string name = file_.filename().string();
    auto fail = [&](std::string_view reason) { Log::app().error("Write %{public}s failed: %{public}s", name, reason); };
    moveAsideIfNeeded();
    if (moveAsideSuffix_) return fail("the unreadable file could not be kept");  // never replace it

    json values = json::object();
    for (const auto& [key, value] : values_) values[key] = encode(value);
    const std::string text =
        json{{"format", kFormat}, {"values", std::move(values)}}.dump(2, ' ', false, json::error_handler_t::replace) + "\n";

    // Settings are the user's own business: readable by the user only.
    if (const std::error_code error = AtomicFile::write(file_, text, 0600)) return fail(error.message());
    lastWriteSucceeded_ = true;
}
